// Phonotactics: set-up errors, derived vowel sets, cluster rules, reports.

#include "speech/tavo/engine/phonology/phonotactics/phonotactics.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/phonology/phonotactics/params_for_test.h"

namespace speech {
namespace tavo {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing_util::DropParam;
using testing_util::LoadTestParams;
using testing_util::SetParams;

// Each test gets a fresh copy of the shared test parameters, which it may change before calling
// Init.
class PhonotacticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadTestParams("text_normalizer/data.params", &params_);
  }
  TreeMap params_;
  Phonotactics phonotactics_;
};

TEST_F(PhonotacticsTest, ReadsTheTablesAndDerivesTheVowelSets) {
  // Replaces the full vowels with two entries so the derived stressed set is predictable.
  SetParams("phonotactics.def.full_vowels { \"a\" \"e\" } ;", &params_);
  ASSERT_TRUE(phonotactics_.Init(&params_));
  EXPECT_THAT(phonotactics_.stressed_vowels_,
              ElementsAre("@0", "a1", "a2", "e1", "e2"));
  EXPECT_THAT(phonotactics_.vowels_,
              ElementsAre("@", "a", "ai", "e", "i", "o", "u"));
  // Twelve entries: the five stressed forms plus the seven plain vowels, none shared.
  EXPECT_EQ(phonotactics_.all_vowels_.size(), 12u);
  EXPECT_EQ(phonotactics_.all_vowels_.count("a1"), 1u);
  EXPECT_EQ(phonotactics_.all_vowels_.count("u"), 1u);
  EXPECT_THAT(phonotactics_.function_words_, ElementsAre("a_det", "the_det"));
  EXPECT_EQ(phonotactics_.max_onset_, 3);
  EXPECT_EQ(phonotactics_.max_coda_, 2);
  EXPECT_EQ(phonotactics_.legalizing_vowel_, "@");
  EXPECT_EQ(phonotactics_.wordid_definition_, "[a-z_]+");
  // No "stress_defs": the optional sets stay empty.
  EXPECT_TRUE(phonotactics_.primary_in_first_if_startswith_.empty());
  EXPECT_TRUE(phonotactics_.phonemes_marking_primary_.empty());
  // The marker stays empty when stress_defs gives none.
  EXPECT_EQ(phonotactics_.wordid_diacritics_marker_, "");
}

TEST_F(PhonotacticsTest, ReadsTheOptionalStressDefinitions) {
  // Dotted paths create or replace entries, so the optional lists appear without editing the test
  // file.
  SetParams(
      "stress_defs.primary_in_last_if_endswith { \"ee\" } ; "
      "stress_defs.wordid_diacritics_marker \"+\" ; "
      "phonotactics.stress_spelling_vowels { \"a\" } ;",
      &params_);
  ASSERT_TRUE(phonotactics_.Init(&params_));
  EXPECT_THAT(phonotactics_.primary_in_last_if_endswith_, ElementsAre("ee"));
  EXPECT_EQ(phonotactics_.wordid_diacritics_marker_, "+");
  EXPECT_THAT(phonotactics_.stress_spelling_vowels_, ElementsAre("a"));
}

// Each row changes the fixture and names the errors Init must log.
struct InitErrorCase {
  const char* name;
  // Applied before `drop`.
  const char* set;   // Parameter text added, or "".
  const char* drop;  // A path removed, or "".
  // Every line the log captures during Init, in order.
  std::vector<std::string> errors;
};

TEST_F(PhonotacticsTest, InitErrors) {
  // The expected errors list the whole log: a broken cluster table yields the verifier's message
  // followed by Init's summary line.
  const InitErrorCase cases[] = {
      {"missing keys",
       "",
       "phone_defs.all",
       {"Params does not contain 'phone_defs.all' definition\n"}},
      {"wrong kind",
       "phone_defs.all \"p\" ;",
       "",
       {"Parameter 'phone_defs.all' is not a list of strings"}},
      {"too long",
       "phonotactics.onset.2.bad { \"S\" \"P\" \"L\" } ;",
       "",
       {"onset cluster definition 2.bad has length 3: should have length 2",
        "Fatal errors in phonotactics definitions\n"}},
      {"unknown class",
       "phonotactics.onset.1.q { \"Q\" } ;",
       "",
       {"Missing definition for phoneme list 'Q', defined in onset cluster "
        "1.q",
        "Fatal errors in phonotactics definitions\n"}},
      {"missing size",
       "phonotactics.max_onset 4 ;",
       "",
       {"Missing definitions for clusters of size 4 in \"onset\" definitions",
        "Fatal errors in phonotactics definitions\n"}},
      {"missing coda table",
       "phonotactics.max_coda 0 ;",
       "phonotactics.coda",
       {"Missing definition for \"coda\" in phonotactics params",
        "Fatal errors in phonotactics definitions\n"}},
      {"onset before coda",
       "phonotactics.max_coda 5 ; phonotactics.onset.1.q { \"Q\" } ;",
       "",
       {"Missing definition for phoneme list 'Q', defined in onset cluster "
        "1.q",
        "Fatal errors in phonotactics definitions\n"}},
      {"definition not a list",
       "phonotactics.coda.1.any \"C\" ;",
       "",
       {"Parameter 'any' is not a list of strings",
        "Fatal errors in phonotactics definitions\n"}},
  };
  for (const InitErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A separate map per case keeps one case's changes out of the next.
    TreeMap params;
    LoadTestParams("text_normalizer/data.params", &params);
    // "missing coda table" sets max_coda to 0 before dropping the table, so the missing key is the
    // only failure.
    if (*c.set) SetParams(c.set, &params);
    if (*c.drop) DropParam(c.drop, &params);
    Phonotactics phonotactics;
    // Created just before Init so only Init's lines are compared.
    LogCapture capture;
    EXPECT_FALSE(phonotactics.Init(&params));
    std::vector<std::string> errors;
    for (const LogCapture::Line& line : capture.lines()) {
      errors.push_back(line.text);
    }
    EXPECT_THAT(errors, ElementsAreArray(c.errors));
  }
}

// With a maximum of 0 the size walk is empty, so only the presence of "phonotactics.coda" is
// checked.
TEST_F(PhonotacticsTest, ACodaTableOfNoSizesOnlyNeedsItsKey) {
  SetParams("phonotactics.max_coda 0 ;", &params_);
  EXPECT_TRUE(phonotactics_.Init(&params_));
}

TEST_F(PhonotacticsTest, NoParametersFail) {
  // The capture keeps the error line out of the test output; only the result is checked.
  LogCapture capture;
  EXPECT_FALSE(phonotactics_.Init(nullptr));
}

TEST_F(PhonotacticsTest, LegalCluster) {
  // The expected results depend on the onset and coda tables of the shared test parameters.
  ASSERT_TRUE(phonotactics_.Init(&params_));
  const struct {
    std::vector<std::string> phones;
    const char* kind;
    bool legal;
  } cases[] = {
      {{}, "onset", true},
      {{}, "coda", true},
      {{"s"}, "onset", true},
      {{"a"}, "onset", false},
      // "sp" fails at its first position, "pl" matches.
      {{"t", "r"}, "onset", true},
      {{"s", "t"}, "onset", true},
      {{"r", "t"}, "onset", false},
      {{"s", "t", "r"}, "onset", true},
      {{"s", "t", "s"}, "onset", false},
      {{"n", "t"}, "coda", true},
      {{"t", "n"}, "coda", false},
      // Longer than any table, or an unknown kind.
      {{"s", "t", "r", "r"}, "onset", false},
      {{"s", "t", "r"}, "coda", false},
      {{"s"}, "nucleus", false},
  };
  // LegalCluster must not log for any case, including the unknown kind.
  LogCapture capture;
  for (const auto& c : cases) {
    EXPECT_EQ(phonotactics_.LegalCluster(c.phones, c.kind), c.legal)
        << c.kind << " " << ::testing::PrintToString(c.phones);
  }
  EXPECT_TRUE(capture.lines().empty());
}

TEST(LexiconCheckerTavo1Test, AddReportJoinsThePhones) {
  LexiconCheckerTavo1 checker;
  const LexiconCheckerTavo1::Report report =
      checker.AddReport("illegal onset", "p1", 2, "r t", {"r", "t", "a"});
  EXPECT_EQ(report.message, "illegal onset");
  EXPECT_EQ(report.pron_id, "p1");
  EXPECT_EQ(report.position, 2);
  EXPECT_EQ(report.subject, "r t");
  EXPECT_EQ(report.phones, "r t a");
  // No phones join to an empty string.
  EXPECT_EQ(checker.AddReport("m", "p", -1, "", {}).phones, "");
}

}  // namespace
}  // namespace tavo
}  // namespace speech
