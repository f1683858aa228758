/*
 * Tests both LabelUtil converters for their results and for the error text they write to standard
 * error, which gtest's CaptureStderr collects.
 */
#include "speech/tavo/engine/phonology/g2p_fst/label_util.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

void FillTable(nlp_fst::SymbolTable* table) {
  table->AddSymbol("<eps>", 0);
  table->AddSymbol("a", 1);
  table->AddSymbol("b", 2);
  table->AddSymbol("c", 3);
  // The key 1 << 40 does not fit 32 bits, which triggers the magnitude error.
  table->AddSymbol("big", int64_t{1} << 40);
}

TEST(SymbolLabelUtilTest, SplitsOnAnySeparatorCharacter) {
  nlp_fst::SymbolTable table("t");
  FillTable(&table);
  struct Case {
    std::string separator, text;
    std::vector<int> labels;
    std::string back;
  } cases[] = {
      {" ", "a  b", {1, 2}, "a b"},
      {" ", "   ", {}, ""},
      {" ", "", {}, ""},
      {"+-", "a+b-c", {1, 2, 3}, "a+-b+-c"},
  };
  // Runs of separators give no empty tokens, and output joins with the whole separator, so "a+b-c"
  // comes back as "a+-b+-c".
  for (const Case& c : cases) {
    SymbolLabelUtil util(&table, c.separator);
    // Filled beforehand with 7s, to check that the result replaces them.
    std::vector<int> labels = {7, 7, 7, 7, 7};
    ASSERT_TRUE(util.StringToLabels(c.text, &labels)) << c.text;
    EXPECT_EQ(labels, c.labels) << c.text;
    std::string text = "old";
    ASSERT_TRUE(util.LabelsToString(labels, &text));
    EXPECT_EQ(text, c.back);
  }
}

TEST(SymbolLabelUtilTest, Failures) {
  nlp_fst::SymbolTable table("t");
  FillTable(&table);
  SymbolLabelUtil util(&table, " ");
  std::vector<int> labels;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(util.StringToLabels("a zz b", &labels));
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("ERROR: Unknown symbol: zz"));
  // The size is the count of three tokens, and only the label before "zz" was set.
  EXPECT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0], 1);

  testing::internal::CaptureStderr();
  EXPECT_FALSE(util.StringToLabels("big", &labels));
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("Magnitude of symbol label too large: 1099511627776"));

  std::string text;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(util.LabelsToString({1, 42}, &text));
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("Unknown symbol label: 42"));
  // The separator was appended before the unknown label 42 was looked up.
  EXPECT_EQ(text, "a ");
}

TEST(HangeulJamoLabelUtilTest, RoundTripsSyllables) {
  HangeulJamoLabelUtil util;
  std::vector<int> labels;
  ASSERT_TRUE(util.StringToLabels("\xED\x95\x9C\xEA\xB8\x80", &labels));
  EXPECT_THAT(labels, ElementsAre(19, 98, 172, 1, 116, 176));
  std::string text;
  ASSERT_TRUE(util.LabelsToString(labels, &text));
  EXPECT_EQ(text, "\xED\x95\x9C\xEA\xB8\x80");
  // Leading consonant then vowel without trailing consonant: U+AC00.
  ASSERT_TRUE(util.LabelsToString({1, 98}, &text));
  EXPECT_EQ(text, "\xEA\xB0\x80");
}

TEST(HangeulJamoLabelUtilTest, Failures) {
  HangeulJamoLabelUtil util;
  std::vector<int> labels;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(util.StringToLabels("a", &labels));
  // A lone 0xFF byte is not valid UTF-8.
  EXPECT_FALSE(util.StringToLabels("\xFF", &labels));
  std::string text = "keep";
  // Label 0 is below every jamo range. Shifted back it becomes 0x10FF, which appears in the
  // message in hex.
  EXPECT_FALSE(util.LabelsToString({0}, &text));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_THAT(log, HasSubstr("ERROR: Cannot compose jamo: 10ff"));

  // {99} is a vowel with no leading consonant, and {20, 98} composes past the last syllable. {98}
  // never starts a syllable and so gives empty text, and an empty input gives empty text too.
  struct Case {
    std::vector<int> labels;
    bool ok;
    std::string text;
    std::string message;
  } cases[] = {
      {{99}, false, "", "Invalid jamo sequence"},
      {{20, 98}, false, "", "Invalid jamo sequence"},
      {{98}, true, "", ""},
      {{}, true, "", ""},
  };
  for (const Case& c : cases) {
    std::string out;
    testing::internal::CaptureStderr();
    EXPECT_EQ(util.LabelsToString(c.labels, &out), c.ok);
    const std::string err = testing::internal::GetCapturedStderr();
    // A successful conversion writes nothing to standard error.
    if (c.ok) {
      EXPECT_EQ(out, c.text);
      EXPECT_THAT(err, IsEmpty());
    } else {
      EXPECT_THAT(err, HasSubstr(c.message));
    }
  }
}

}  // namespace
}  // namespace speech
