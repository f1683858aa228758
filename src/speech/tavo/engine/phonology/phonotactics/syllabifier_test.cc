#include "speech/tavo/engine/phonology/phonotactics/syllabifier.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/phonology/phonotactics/params_for_test.h"

namespace speech {
namespace tavo {
namespace {

using testing_util::SetParams;

// Vowels a e i o (full) and @ (reduced); codas of one consonant; onsets of
// one consonant, s + stop and stop + l.
constexpr const char* kRules[] = {
    "phone_defs.all { \"p\" \"t\" \"k\" \"s\" \"n\" \"l\" \"a\" \"e\" \"i\" "
    "\"o\" \"@\" } ;",
    "phone_defs.legalizing_vowel \"a\" ;",
    "word_type.function { \"a_det\" } ;",
    "phonotactics.max_onset 2 ;",
    "phonotactics.max_coda 1 ;",
    "phonotactics.wordid_definition \"[a-z]+\" ;",
    "phonotactics.def.closed_syllable_vowel { \"a\" \"e\" \"i\" \"o\" } ;",
    "phonotactics.def.open_syllable_vowel { \"@\" } ;",
    "phonotactics.def.full_vowels { \"a\" \"e\" \"i\" \"o\" } ;",
    "phonotactics.def.schwa_vowels { \"@\" } ;",
    "phonotactics.def.full_stress { \"1\" \"2\" } ;",
    "phonotactics.def.reduced_stress { \"0\" } ;",
    "phonotactics.def.all_stress { \"0\" \"1\" \"2\" } ;",
    "phonotactics.def.C { \"p\" \"t\" \"k\" \"s\" \"n\" \"l\" } ;",
    "phonotactics.def.S { \"s\" } ;",
    "phonotactics.def.P { \"p\" \"t\" \"k\" } ;",
    "phonotactics.def.L { \"l\" } ;",
    "phonotactics.def.N { \"n\" } ;",
    "phonotactics.onset.1.any { \"C\" } ;",
    "phonotactics.onset.2.sp { \"S\" \"P\" } ;",
    "phonotactics.onset.2.pl { \"P\" \"L\" } ;",
    "phonotactics.coda.1.any { \"C\" } ;",
};

std::string Join(const std::vector<std::string>& tokens) {
  return string_utils::ToString(tokens, " ");
}

std::vector<std::string> Split(const std::string& text) {
  return string_utils::SplitString(text, ' ');
}

void InitRules(const std::vector<std::string>& extra, TreeMap* params,
               Phonotactics* rules) {
  for (const char* line : kRules) SetParams(line, params);
  for (const std::string& line : extra) SetParams(line, params);
  ASSERT_TRUE(rules->Init(params));
}

class SyllabifierTest : public ::testing::Test {
 protected:
  // The rules above plus `extra` parameter lines.
  void Init(const std::vector<std::string>& extra = {}) {
    InitRules(extra, &params_, &rules_);
  }

  std::string Pron(const std::string& phones, const std::string& spelling) {
    const std::vector<std::string> legal =
        LegalizeClusters(rules_, Split(phones));
    return Join(AssignStress(rules_, SyllabifyPhones(rules_, legal, "."),
                             spelling, "."));
  }

  TreeMap params_;
  Phonotactics rules_;
};

TEST_F(SyllabifierTest, LegalizesAndSyllabifies) {
  Init();
  struct Case {
    std::string phones, legal, syllables;
  } cases[] = {
      {"s t", "s a t", "s a t"},            // Coda s t too long.
      {"", "a", "a"},                       // Empty: the legalizing vowel.
      {"a i", "a i", "a . i"},              // Adjacent vowels.
      {"a n t a", "a n t a", "a n . t a"},  // n t is no onset.
      {"a s t a", "a s t a", "a . s t a"},  // s t is one.
      {"t", "a t", "a t"},                  // A lone consonant.
      {"p s a", "a p s a", "a p . s a"},    // p s is no onset.
      {"o n k t", "o n k a t", "o n . k a t"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> legal =
        LegalizeClusters(rules_, Split(c.phones));
    EXPECT_EQ(Join(legal), c.legal) << c.phones;
    EXPECT_EQ(Join(SyllabifyPhones(rules_, legal, ".")), c.syllables)
        << c.phones;
  }
}

TEST_F(SyllabifierTest, WholeInitialClusterAndNoVowels) {
  Init();
  // No onset "t k" or "k p", yet nothing of the initial run is lost.
  EXPECT_EQ(Join(SyllabifyPhones(rules_, Split("t k p a"), ".")), "t k p a");
  // Without vowels every phone stays.
  EXPECT_EQ(Join(SyllabifyPhones(rules_, Split("s t"), ".")), "s t");
}

TEST_F(SyllabifierTest, AssignsStress) {
  struct Case {
    std::vector<std::string> extra;
    std::string tokens, spelling, expected;
  } cases[] = {
      {{}, "k a . t a", "kata", "k a1 . t a2"},
      {{}, "k @ . t a", "kata", "k @0 . t a1"},
      {{}, "a", "", "a1"},
      // An accent on the first byte chooses syllable 1.
      {{"phonotactics.stress_spelling_vowels { \"X\" } ;"},
       "k a . t a",
       "Xkata",
       "k a1 . t a2"},
      // An accent after one full vowel letter: the second syllable.
      {{"phonotactics.stress_spelling_vowels { \"X\" } ;"},
       "k a . t e",
       "kaXte",
       "k a2 . t e1"},
      // The marking phoneme decides by its whole occurrence.
      {{"stress_defs.phonemes_marking_primary { \"t e\" } ;"},
       "t a . t e",
       "tate",
       "t a2 . t e1"},
      {{"stress_defs.primary_in_last_if_endswith { \"e\" } ;"},
       "k a . t e",
       "kate",
       "k a2 . t e1"},
      // A syllable past the end counts as no choice.
      {{"stress_defs.primary_in_second_if_startswith { \"k\" } ;",
        "stress_defs.phonemes_marking_primary { \"k\" } ;"},
       "k a",
       "ka",
       "k a1"},
  };
  for (const Case& c : cases) {
    TreeMap params;
    Phonotactics rules;
    InitRules(c.extra, &params, &rules);
    EXPECT_EQ(Join(AssignStress(rules, Split(c.tokens), c.spelling, ".")),
              c.expected)
        << c.tokens;
  }
}

TEST_F(SyllabifierTest, WithoutPrimaryMarkAllFullVowelsAreSecondary) {
  Init({"phonotactics.def.all_stress { \"0\" \"2\" } ;"});
  LogCapture log;
  EXPECT_EQ(Join(AssignStress(rules_, Split("k a . t a"), "kata", ".")),
            "k a2 . t a2");
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SyllabifierTest, NoVowelMeansNoPrimaryStress) {
  Init();
  LogCapture log;
  EXPECT_EQ(Join(AssignStress(rules_, Split("s t"), "st", ".")), "s t");
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].text,
            "No primary stress assigned to: s t, spelling: st");
  EXPECT_EQ(log.lines()[1].text,
            "No vowels found for pron: s t in stress asignnent!");
}

TEST_F(SyllabifierTest, FullPipeline) {
  Init();
  EXPECT_EQ(Pron("s t", "st"), "s a1 t");
  EXPECT_EQ(Pron("", ""), "a1");
}

}  // namespace
}  // namespace tavo
}  // namespace speech
