// Positional and counting context features.

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes_test_util.h"

namespace speech {
namespace tavo {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing_util::CheckFeatures;
using testing_util::DropPhrases;
using testing_util::EraseFeature;
using testing_util::FeatureCase;
using testing_util::FixtureAttributes;
using testing_util::ItemAt;
using testing_util::PhrasedUtterance;

// Segments of the phrased utterance:
//   0 sil | 1 th 2 @ | 3 p 4 ai | 5 l 6 @ 7 t | 8 @ 9 n | 10 @ | 11 t 12 ai |
//   13 n 14 i | 15 sil
// words sil, the, pilot | of, a, tiny | sil; phrases sil, P1, P2, sil.
TEST(PositionalFeaturesTest, PhrasedUtterance) {
  auto attributes = FixtureAttributes();
  ASSERT_NE(attributes, nullptr);
  auto utt = PhrasedUtterance();
  // Examples traced: segment 5 sits in "pilot"'s second syllable, which is the 3rd syllable of P1
  // ("th @", "p ai", "l @ t"). P2's syllables are "@ n", "@", "t ai", "n i", so "n" (13) is 4th.
  // Word-in-utterance counts the words before: the, pilot, of comes to 3 for "of" (8), and the
  // final silence has 6 before it.
  const std::vector<FeatureCase> kCases = {
      {"num_phrases_in_utterance", 1, "2"},
      {"num_phrases_in_utterance", 15, "2"},
      {"forward_position_of_phrase_in_utterance", 0, "1"},
      {"backward_position_of_phrase_in_utterance", 0, "2"},
      {"forward_position_of_phrase_in_utterance", 3, "1"},
      {"backward_position_of_phrase_in_utterance", 3, "2"},
      {"forward_position_of_phrase_in_utterance", 8, "2"},
      {"backward_position_of_phrase_in_utterance", 8, "1"},
      {"forward_position_of_phrase_in_utterance", 15, "2"},
      {"backward_position_of_phrase_in_utterance", 15, "1"},
      {"forward_position_of_phoneme_in_syllable", 5, "1"},
      {"forward_position_of_phoneme_in_syllable", 7, "3"},
      {"backward_position_of_phoneme_in_syllable", 5, "3"},
      {"backward_position_of_phoneme_in_syllable", 7, "1"},
      {"forward_position_of_phoneme_in_syllable", 10, "1"},
      {"backward_position_of_phoneme_in_syllable", 10, "1"},
      {"num_phonemes_in_syllable", 5, "3"},
      {"num_phonemes_in_syllable", 10, "1"},
      {"forward_position_of_syllable_in_word", 3, "1"},
      {"forward_position_of_syllable_in_word", 5, "2"},
      {"backward_position_of_syllable_in_word", 3, "2"},
      {"backward_position_of_syllable_in_word", 5, "1"},
      {"num_syllables_in_word", 5, "2"},
      {"num_syllables_in_word", 1, "1"},
      {"forward_position_of_syllable_in_phrase", 1, "1"},
      {"forward_position_of_syllable_in_phrase", 5, "3"},
      {"forward_position_of_syllable_in_phrase", 13, "4"},
      {"backward_position_of_syllable_in_phrase", 1, "3"},
      {"backward_position_of_syllable_in_phrase", 5, "1"},
      {"backward_position_of_syllable_in_phrase", 8, "4"},
      {"num_syllables_in_phrase", 0, "1"},
      {"num_syllables_in_phrase", 1, "3"},
      {"num_syllables_in_phrase", 8, "4"},
      {"num_words_in_phrase", 1, "2"},
      {"num_words_in_phrase", 8, "3"},
      {"forward_position_of_word_in_phrase", 1, "1"},
      {"forward_position_of_word_in_phrase", 3, "2"},
      {"forward_position_of_word_in_phrase", 11, "3"},
      {"backward_position_of_word_in_phrase", 1, "2"},
      {"backward_position_of_word_in_phrase", 8, "3"},
      {"backward_position_of_word_in_phrase", 11, "1"},
      // The first word of the utterance is at 0, of a phrase at 1.
      {"forward_position_of_word_in_utterance", 0, "0"},
      {"forward_position_of_word_in_utterance", 1, "1"},
      {"forward_position_of_word_in_utterance", 8, "3"},
      {"forward_position_of_word_in_utterance", 15, "6"},
      {"num_words_in_utterance", 4, "7"},
      {"num_syllables_in_utterance", 4, "9"},
      // Syllable stress: sil 0 1 2 0 0 1 0 sil; only "1" is stressed.
      {"num_syllables_to_previous_stressed_syllable", 1, "0"},
      {"num_syllables_to_previous_stressed_syllable", 3, "0"},
      {"num_syllables_to_previous_stressed_syllable", 5, "1"},
      {"num_syllables_to_previous_stressed_syllable", 10, "3"},
      {"num_syllables_to_next_stressed_syllable", 1, "1"},
      {"num_syllables_to_next_stressed_syllable", 5, "3"},
      {"num_syllables_to_next_stressed_syllable", 14, "0"},
      {"num_stressed_syllables_before_this_in_phrase", 1, "0"},
      {"num_stressed_syllables_after_this_in_phrase", 1, "1"},
      {"num_stressed_syllables_before_this_in_phrase", 3, "1"},
      {"num_stressed_syllables_after_this_in_phrase", 3, "0"},
      {"num_stressed_syllables_before_this_in_phrase", 8, "0"},
      {"num_stressed_syllables_after_this_in_phrase", 8, "1"},
      {"num_stressed_syllables_before_this_in_phrase", 12, "1"},
      {"num_stressed_syllables_after_this_in_phrase", 12, "0"},
      // Words: sil, the (function), pilot, of (function), a (function),
      // tiny, sil; the walks cross phrase items and stop at silence.
      {"num_words_to_previous_content_word", 11, "2"},
      {"num_words_to_previous_content_word", 8, "0"},
      {"num_words_to_previous_content_word", 1, "0"},
      {"num_content_words_before_this_in_phrase", 1, "0"},
      {"num_content_words_before_this_in_phrase", 11, "1"},
      {"num_content_words_before_this_in_phrase", 0, "0"},
      {"num_words_to_next_content_word", 1, "0"},
      {"num_words_to_next_content_word", 8, "1"},
      {"num_words_to_next_content_word", 11, "0"},
      {"num_content_words_after_this_in_phrase", 1, "2"},
      {"num_content_words_after_this_in_phrase", 11, "0"},
  };
  // CheckFeatures returns an empty string when every case matches.
  EXPECT_EQ(CheckFeatures(*attributes, *utt, kCases), "");
}

TEST(PositionalFeaturesTest, UtteranceWithoutPhrases) {
  auto attributes = FixtureAttributes();
  ASSERT_NE(attributes, nullptr);
  auto utt = PhrasedUtterance();
  // With the phrases gone, the phrase count stays at its starting 1, and no phrase can hold
  // segment 3's token.
  DropPhrases(utt.get());
  const LinguisticItem* segment = ItemAt(utt->segments(), 3);
  const struct {
    const char* feature;
    const char* expected;
    std::vector<std::string> log;
  } kCases[] = {
      {"num_phrases_in_utterance", "1", {}},
      {"forward_position_of_phrase_in_utterance",
       "-999",
       {"4 Failed to find token in phrase"}},
      {"backward_position_of_phrase_in_utterance",
       "1001",
       {"4 Failed to find token in phrase"}},
  };
  for (const auto& c : kCases) {
    // A fresh capture per case, so each case is checked against only its own log lines.
    LogCapture log;
    std::string out;
    EXPECT_TRUE(
        attributes->CalculateFeature(utt.get(), c.feature, segment, &out));
    EXPECT_EQ(out, c.expected) << c.feature;
    EXPECT_EQ(log.Summary(), c.log) << c.feature;
  }
}

TEST(PositionalFeaturesTest, PhraseWithoutName) {
  auto attributes = FixtureAttributes();
  ASSERT_NE(attributes, nullptr);
  auto utt = PhrasedUtterance();
  // A float name breaks P1, so phrase counting gives 0. P1 still holds the token of segment 3,
  // which is found before the name is read, so that token is at 1 and 0 + 1 - 1 = 0 backward. P2's
  // token (segment 8) is reached only through P1's step, giving -999 and 1000.
  ItemAt(utt->phrases(), 1)->set_val("name", new Val(1.5f));
  const struct {
    const char* feature;
    int segment;
    const char* expected;
  } kCases[] = {
      {"num_phrases_in_utterance", 3, "0"},
      // P1 holds the token before its name is read.
      {"forward_position_of_phrase_in_utterance", 3, "1"},
      {"backward_position_of_phrase_in_utterance", 3, "0"},
      {"forward_position_of_phrase_in_utterance", 8, "-999"},
      {"backward_position_of_phrase_in_utterance", 8, "1000"},
  };
  for (const auto& c : kCases) {
    LogCapture log;
    std::string out;
    EXPECT_TRUE(attributes->CalculateFeature(
        utt.get(), c.feature, ItemAt(utt->segments(), c.segment), &out));
    EXPECT_EQ(out, c.expected) << c.feature << " " << c.segment;
    // The only error any case may log is the phrase-name one.
    for (const auto& line : log.lines()) {
      EXPECT_THAT(line.text,
                  testing::StartsWith("Phrase does not contain name! Item "
                                      "dump: "));
    }
  }
}

TEST(PositionalFeaturesTest, VoiceWithoutFunctionWords) {
  // The logged error shows that this voice has no word_type definition, so no word is found in
  // that list and every word counts as content.
  auto attributes = FixtureAttributes({"word_type"});
  ASSERT_NE(attributes, nullptr);
  auto utt = PhrasedUtterance();
  const LinguisticItem* tiny = ItemAt(utt->segments(), 11);
  LogCapture log;
  std::string out;
  EXPECT_TRUE(attributes->CalculateFeature(
      utt.get(), "num_words_to_previous_content_word", tiny, &out));
  // "a", just before "tiny", now counts as content, so the walk stops at once and gives 0.
  EXPECT_EQ(out, "0");
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Missing feature definition in phone_def: "
                          "word_type"));
  log.Clear();
  EXPECT_TRUE(attributes->CalculateFeature(
      utt.get(), "num_content_words_before_this_in_phrase", tiny, &out));
  // "a", "of", "pilot" and "the" are all content up to the leading silence, giving 4. Each of the
  // four words checked logs the missing definition once.
  EXPECT_EQ(out, "4");
  EXPECT_EQ(log.lines().size(), 4u);
}

TEST(PositionalFeaturesTest, SyllablesWithoutStressAreUnstressed) {
  auto attributes = FixtureAttributes();
  ASSERT_NE(attributes, nullptr);
  auto utt = PhrasedUtterance();
  // "pilot"'s stressed syllable loses its stress mark.
  EraseFeature(ItemAt(utt->syllables(), 2), "stress");
  // From "th @" the next stressed syllable is now "t ai", 5 steps on. From "n i" the previous one
  // is "t ai", 1 step back. P1 now has no stressed syllable, so both of its counts are 0.
  const std::vector<FeatureCase> kCases = {
      {"num_stressed_syllables_before_this_in_phrase", 3, "0"},
      {"num_stressed_syllables_after_this_in_phrase", 1, "0"},
      {"num_syllables_to_next_stressed_syllable", 1, "5"},
      {"num_syllables_to_previous_stressed_syllable", 14, "1"},
  };
  EXPECT_EQ(CheckFeatures(*attributes, *utt, kCases), "");
}

TEST(PositionalFeaturesTest, HelpersOnItemsOutsideTheHierarchy) {
  auto attributes = FixtureAttributes();
  ASSERT_NE(attributes, nullptr);
  auto utt = PhrasedUtterance();
  // The appended segment has no parent, so every search above it misses.
  LinguisticItem* orphan = utt->segments().Append();
  LogCapture log;
  // The two helpers differ on a miss: 0 for the sibling search, -999 for the cousin search and for
  // the stress and phrase searches.
  EXPECT_EQ(attributes->ForwardPositionInt(orphan), 0);
  EXPECT_EQ(attributes->ForwardPositionInt2(orphan), -999);
  EXPECT_EQ(attributes->NumBefore3(orphan, "stress"), -999);
  EXPECT_EQ(attributes->ForwardPositionInt(nullptr), 0);
  EXPECT_EQ(attributes->ForwardPositionOfPhraseInUtteranceInt(*utt, orphan),
            -999);
  // Syllable 6 is "t ai", the first stressed syllable of P2, and it is counted through itself.
  EXPECT_EQ(attributes->NumBefore3(ItemAt(utt->syllables(), 6), "stress"), 1);
  // Word 5, "tiny", is the 3rd word of P2 after "of" and "a", even though each word sits under its
  // own token.
  EXPECT_EQ(attributes->ForwardPositionInt2(ItemAt(utt->words(), 5)), 3);
  LinguisticUtterance empty;
  // With no phrases, the walk never runs and the count stays at its starting 1.
  EXPECT_EQ(attributes->NumberOfPhrasesInUtterance(empty), 1);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
