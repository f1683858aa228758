// The check of user lexicon entries against the fixture voice's phonotactics.

#include <string>
#include <vector>

#include "google/protobuf/text_format.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/text_normalizer/tokenizer/tokenizer_sorvi.h"
#include "speech/tavo/engine/text_normalizer/tokenizer/tokenizer_test_util.h"

namespace speech {
namespace tavo {
namespace {

// Loads the data and text-norm parameters into one tokenizer. The lexicon is shared by all checks
// within a test, so tests compare its size before and after each one.
class UserEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_util::LoadTextNormParams(&params_);
    ASSERT_TRUE(tokenizer_.Setup(&params_));
  }
  // Checks the sentence's entries; the log lines it wrote.
  std::vector<std::string> Check(const std::string& entries, bool* accepted) {
    // A parse failure is only an EXPECT, so a bad entry text still runs the check on whatever was
    // parsed.
    markup::Sentence sentence;
    EXPECT_TRUE(
        google::protobuf::TextFormat::ParseFromString(entries, &sentence));
    // Records log lines only while `capture` lives, which covers just the
    // CheckAndAddLexiconEntries call.
    LogCapture capture;
    *accepted = tokenizer_.CheckAndAddLexiconEntries(sentence, &lexicon_);
    std::vector<std::string> lines;
    for (const LogCapture::Line& line : capture.lines()) {
      // Every line the check writes must be at Error level.
      EXPECT_EQ(line.level, Error);
      lines.push_back(line.text);
    }
    return lines;
  }

  TreeMap params_;
  TokenizerSorvi tokenizer_;
  CombinedLexicon lexicon_;
};

// Each row: one entry and its findings ("" when accepted).
TEST_F(UserEntriesTest, Findings) {
  // Each `findings` string is the text after the header's "]  " up to the newline. Every finding
  // reads " message [subject] at position ;". For example "h . l ai1" yields " expected vowel in
  // [h . l ai .] at 1 ;".
  const struct {
    const char* entry;
    const char* findings;
  } cases[] = {
      {"id: \"none\" c: \"\"", ""},
      {"id: \"hi\" c: \"\" p { id: \"p\" v: \"h ai1\" }", ""},
      {"id: \"helo\" c: \"\" p { id: \"p\" v: \"h e1 . l @0\" }", ""},
      {"id: \"str\" c: \"\" p { id: \"p\" v: \"s t r ai1\" }", ""},
      {"id: \"f\" c: \"\" syn: FOREIGN p { id: \"p\" v: \"x ai1\" }", ""},
      {"id: \"the\" c: \"\" syn: FUNCTION p { id: \"p\" v: \"@0\" }", ""},
      {"id: \"uh\" c: \"\" syn: CONTENT p { id: \"p\" v: \"@0\" }",
       " only single syllable function words may have stress 0 [] at -1 ; "
       "single syllable content words can only have stress 1 [] at -1 ;"},
      {"id: \"ff\" c: \"\" syn: FOREIGN_FUNCTION_AR p { id: \"p\" v: \"@0\" }",
       " only single syllable function words may have stress 0 [] at -1 ; "
       "single syllable content words can only have stress 1 [] at -1 ;"},
      {"id: \"two\" c: \"\" p { id: \"p\" v: \"h e1 . l ai1\" }",
       " Only one primary stress allowed in each pronunciation [] at -1 ;"},
      {"id: \"nov\" c: \"\" p { id: \"p\" v: \"h . l ai1\" }",
       " expected vowel in [h . l ai .] at 1 ;"},
      {"id: \"long\" c: \"\" p { id: \"p\" v: \"s t r l ai1\" }",
       " onset contains too many phonemes [s t r l] at 3 ;"},
      {"id: \"rt\" c: \"\" p { id: \"p\" v: \"r t ai1\" }",
       " illegal onset [r t] at 1 ;"},
      {"id: \"tn\" c: \"\" p { id: \"p\" v: \"ai1 t n\" }",
       " illegal coda [t n] at 2 ;"},
      {"id: \"he\" c: \"\" p { id: \"p\" v: \"h e1\" }",
       " this vowel can not be used word finally [e] at 1 ;"},
      {"id: \"q\" c: \"\" p { id: \"p\" v: \"q ai1 z\" }",
       " illegal phoneme [q] at 0 ;"},
      {"id: \"aa\" c: \"\" p { id: \"p\" v: \"e1 ai2\" }",
       " second vowel found [ai] at 0 ;"},
      {"id: \"cv\" c: \"\" p { id: \"p\" v: \"e2 . ai1\" }",
       " Closed syllable vowel found before vowel [e] at 0 ;"},
      {"id: \"st\" c: \"\" p { id: \"p\" v: \"t1 ai1\" }",
       " stress number found on non-vowel phoneme [t1] at 0 ; Only one "
       "primary stress allowed in each pronunciation [] at -1 ;"},
      {"id: \"ns\" c: \"\" p { id: \"p\" v: \"h ai . l @0\" }",
       " No stress number found in syllable [ai] at 1 ; only single syllable "
       "function words may have stress 0 [] at -1 ; single syllable content "
       "words can only have stress 1 [] at -1 ;"},
      {"id: \"s3\" c: \"\" p { id: \"p\" v: \"h ai3\" }",
       " Illegal stress value found on vowel [ai3] at 1 ; single syllable "
       "content words can only have stress 1 [] at -1 ;"},
      {"id: \"sw\" c: \"\" p { id: \"p\" v: \"h ai1 . l @2\" }",
       " Non 0 stress found on schwa phoneme [@2] at 4 ;"},
      {"id: \"s0\" c: \"\" p { id: \"p\" v: \"h ai0 . l e1 d\" }",
       " Stress 0 found on non-schwa phoneme [ai0] at 1 ;"},
      {"id: \"s4\" c: \"\" p { id: \"p\" v: \"h ai4\" }",
       // Digits 4 to 6 are no stress marks: "ai4" is no vowel at all.
       " polysyllabic words must have a vowel with stress level 1 [] at -1 ;"},
  };
  for (const auto& c : cases) {
    // Labels any failure in this iteration with the entry text.
    SCOPED_TRACE(c.entry);
    bool accepted = false;
    // The size before the check shows that exactly one entry is added on acceptance and none on
    // refusal.
    const int before = lexicon_.Size();
    const std::vector<std::string> lines =
        Check(std::string("entry { ") + c.entry + " }", &accepted);
    // An empty `findings` string means the entry must be accepted.
    const bool expect_accepted = *c.findings == '\0';
    EXPECT_EQ(accepted, expect_accepted);
    EXPECT_EQ(lexicon_.Size(), before + (expect_accepted ? 1 : 0));
    if (expect_accepted) {
      EXPECT_TRUE(lines.empty());
    } else {
      // A refused entry yields exactly one log line, however many findings it has.
      ASSERT_EQ(lines.size(), 1u);
      const std::string& line = lines[0];
      // "]  " ends the header's phone bracket. Skipping two characters keeps the single leading
      // space that every expected string starts with, and the expected text gets the trailing
      // newline of the log format.
      const size_t findings = line.find("]  ");
      ASSERT_NE(findings, std::string::npos) << line;
      EXPECT_EQ(line.substr(findings + 2), std::string(c.findings) + "\n");
    }
  }
}

// Pools findings from both pronunciations under the header of p1. The id's quote is escaped in the
// line. The entry after the refused one is still added.
TEST_F(UserEntriesTest, TheLogLineOfARefusedEntry) {
  bool accepted = true;
  const std::vector<std::string> lines = Check(
      "entry { id: \"u\\\"h\" c: \"\" syn: CONTENT p { id: \"p1\" v: \"@0\" } "
      "p { id: \"p2\" v: \"q ai1\" } } "
      "entry { id: \"hi\" c: \"\" p { id: \"p\" v: \"h ai1\" } }",
      &accepted);
  EXPECT_FALSE(accepted);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "Lexicon errors Error in \"u\\\"h\" p1: [ @0]  only single "
            "syllable function words may have stress 0 [] at -1 ; single "
            "syllable content words can only have stress 1 [] at -1 ; "
            "illegal phoneme [q] at 0 ;\n");
  // The second entry is checked and added on its own merits.
  EXPECT_TRUE(lexicon_.Contains("hi"));
  EXPECT_FALSE(lexicon_.Contains("u\"h"));
}

// "sil" logs its own error, yet the call still returns true and the lexicon stays empty.
TEST_F(UserEntriesTest, SilCannotBeRedefined) {
  bool accepted = false;
  EXPECT_EQ(Check("entry { id: \"sil\" c: \"\" p { id: \"p\" v: \"s ai1\" } }",
                  &accepted),
            std::vector<std::string>{"Cannot redefine \"sil\""});
  EXPECT_TRUE(accepted);
  EXPECT_EQ(lexicon_.Size(), 0);
}

// With only text_norm.params loaded, the entry with a pronunciation is refused. "none", which has
// nothing to check, is still added.
TEST_F(UserEntriesTest, WithoutPhonotacticsEveryPronunciationIsRefused) {
  TreeMap params;
  testing_util::LoadTestParams("text_normalizer/text_norm.params", &params);
  TokenizerSorvi tokenizer;
  markup::Sentence sentence;
  ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(
      "entry { id: \"hi\" c: \"\" p { id: \"p\" v: \"h ai1\" } } "
      "entry { id: \"none\" c: \"\" }",
      &sentence));
  // Keeps the errors of this check out of the test log; their text is not checked.
  LogCapture capture;
  ASSERT_TRUE(tokenizer.Setup(&params));
  EXPECT_FALSE(tokenizer.CheckAndAddLexiconEntries(sentence, &lexicon_));
  EXPECT_FALSE(lexicon_.Contains("hi"));
  EXPECT_TRUE(lexicon_.Contains("none"));
}

}  // namespace
}  // namespace tavo
}  // namespace speech
