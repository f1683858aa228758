/*
 * Tests that BuildOutputInfoUtterance turns the utterance of a SynthesisOutput into an
 * output_info::Utterance. The result holds the tokens' character spans, words linked to their
 * token index, syllables, and phoneme end times taken from the unit items. The fixture builds
 * three tokens: "hello", a phrase break, and "world". Each test then changes features on that
 * utterance and checks the message and the captured log lines. The tests show three behaviours: a
 * second call appends rather than replaces, missing features or parents only produce warnings, and
 * an output with no utterance adds nothing.
 */
#include "speech/tavo/engine/synthesizer/output_info_builder.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes_test_util.h"
#include "speech/tavo/engine/testing/utterance_builder.h"

namespace speech {
namespace tavo {
namespace {

using testing_util::BuildUtterance;
using testing_util::ItemAt;
using testing_util::SpecMode;

class OutputInfoTest : public ::testing::Test {
 protected:
  // `release()` hands the raw pointer to `output_.utterance_`. The ASSERT stops SetUp when
  // building failed, because every later line dereferences that pointer.
  void SetUp() override {
    // Tokens "hello", a phrase break and "world"; the break's word has no
    // syllables.
    output_.utterance_ =
        BuildUtterance("hello/h-e.l-o brk world/w-o", SpecMode::kPhones)
            .release();
    ASSERT_NE(output_.utterance_, nullptr);
    LinguisticStream& tokens = output_.utterance_->tokens();
    // Offsets 0–5 and 6–11 cover "hello" and "world" with one character between them. The break
    // token gets no offsets, so its info token has neither start nor end.
    SetInt(ItemAt(tokens, 0), "start_char", 0);
    SetInt(ItemAt(tokens, 0), "end_char", 5);
    ItemAt(tokens, 1)->set_val("phrase_break", new Val(true));
    SetInt(ItemAt(tokens, 2), "start_char", 6);
    SetInt(ItemAt(tokens, 2), "end_char", 11);
  }

  static void SetInt(LinguisticItem* item, const char* key, int64_t value) {
    item->set_val(key, new Val(value));
  }

  SynthesisOutput output_;
};

TEST_F(OutputInfoTest, TokensWordsAndPhoneEnds) {
  LinguisticStream& spec = output_.utterance_->units();
  // The units run h(0), e(1), l(2), o(3), w(4). Unit 1 is therefore the second phone of hello's
  // first syllable, and unit 4 is world's first phone. Units without "end" give phonemes without
  // end_time_sec.
  ItemAt(spec, 1)->set_val("end", new Val(0.35f));
  ItemAt(spec, 4)->set_val("end", new Val(int64_t{2}));
  output_info::Utterance info;
  LogCapture capture;
  // Only the single "Generating" line is expected, so a complete fixture triggers no warnings.
  output_info::BuildOutputInfoUtterance(&output_, &info);
  EXPECT_EQ(capture.Summary(),
            std::vector<std::string>{"2 Generating output_info::utterance"});

  ASSERT_EQ(info.token_size(), 3);
  EXPECT_EQ(info.token(0).start().unicode_index(), 0);
  EXPECT_EQ(info.token(0).end().unicode_index(), 5);
  EXPECT_FALSE(info.token(1).has_start());
  EXPECT_FALSE(info.token(1).has_end());
  EXPECT_EQ(info.token(2).start().unicode_index(), 6);
  EXPECT_EQ(info.token(2).end().unicode_index(), 11);

  // Three words: the break token also has a word, and that word has no syllables.
  ASSERT_EQ(info.word_size(), 3);
  EXPECT_EQ(info.word(0).token_index(), 0);
  EXPECT_EQ(info.word(1).syllable_size(), 0);
  EXPECT_EQ(info.word(2).token_index(), 2);
  const output_info::Word& hello = info.word(0);
  ASSERT_EQ(hello.syllable_size(), 2);
  ASSERT_EQ(hello.syllable(0).phoneme_size(), 2);
  EXPECT_FALSE(hello.syllable(0).phoneme(0).has_end_time_sec());
  EXPECT_FLOAT_EQ(hello.syllable(0).phoneme(1).end_time_sec(), 0.35f);
  EXPECT_FALSE(hello.syllable(1).phoneme(0).has_end_time_sec());
  // An int64 "end" is converted.
  EXPECT_FLOAT_EQ(info.word(2).syllable(0).phoneme(0).end_time_sec(), 2.0f);

  // A second call appends as much again.
  output_info::BuildOutputInfoUtterance(&output_, &info);
  // 3 tokens and 3 words from the first call plus as many again from the second.
  EXPECT_EQ(info.token_size(), 6);
  EXPECT_EQ(info.word_size(), 6);
  // Word 5 is world's copy from the second call, and its token_index is still 2, not 5. The index
  // counts within one call, not within the appended message.
  EXPECT_EQ(info.word(5).token_index(), 2);
}

// Three faults are set up: token 2 loses "start_char", token 0 gets a string "end_char", and an
// extra word has no parent. Each fault is logged, and building still finishes.
TEST_F(OutputInfoTest, MissingFeaturesAndParentsOnlyWarn) {
  LinguisticStream& tokens = output_.utterance_->tokens();
  testing_util::EraseFeature(ItemAt(tokens, 2), "start_char");
  ItemAt(tokens, 0)->set("end_char", "5");  // Not an integer.
  // Appended after the three fixture words, so it is word index 3 in the warning.
  LinguisticItem* orphan = output_.utterance_->words().Append();
  orphan->set("name", "orphan");
  output_info::Utterance info;
  LogCapture capture;
  output_info::BuildOutputInfoUtterance(&output_, &info);
  EXPECT_EQ(capture.Summary(),
            (std::vector<std::string>{
                "2 Generating output_info::utterance",
                "3 Missing 'end_char' field in token with index 0",
                "3 Missing 'start_char' field in token with index 2",
                "3 Missing parent for word with index 3"}));
  ASSERT_EQ(info.word_size(), 4);
  EXPECT_FALSE(info.word(3).has_token_index());
  // A missing start does not stop the token's end from being filled in.
  EXPECT_EQ(info.token(2).end().unicode_index(), 11);
}

// An output whose utterance was never set produces no tokens and no words.
TEST(OutputInfoEmptyTest, OutputWithoutUtteranceGivesNothing) {
  SynthesisOutput output;
  output_info::Utterance info;
  output_info::BuildOutputInfoUtterance(&output, &info);
  EXPECT_EQ(info.token_size() + info.word_size(), 0);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
