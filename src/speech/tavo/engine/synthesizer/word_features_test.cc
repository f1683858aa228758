// Word, stress, emphasis and phrasing context features, and items outside
// the utterance's hierarchy.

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
using testing_util::EraseFeature;
using testing_util::FeatureCase;
using testing_util::FixtureAttributes;
using testing_util::ItemAt;
using testing_util::PhrasedUtterance;
using testing_util::StressedUtterance;

class WordFeaturesTest : public testing::Test {
 protected:
  void SetUp() override {
    attributes_ = FixtureAttributes();
    ASSERT_NE(attributes_, nullptr);
    utt_ = PhrasedUtterance();
    ASSERT_NE(utt_, nullptr);
  }

  // Expects `feature` on `segment` to fail with `log` and keep the output.
  void ExpectFailure(const char* feature, const LinguisticItem* segment,
                     const std::vector<std::string>& log_lines) {
    LogCapture log;
    std::string out = "kept";
    EXPECT_FALSE(
        attributes_->CalculateFeature(utt_.get(), feature, segment, &out));
    EXPECT_EQ(out, "kept") << feature;
    std::vector<std::string> expected = log_lines;
    expected.push_back(std::string("4 Failed to calculate feature for ") +
                       feature);
    EXPECT_EQ(log.Summary(), expected) << feature;
  }

  std::unique_ptr<LinguisticAttributes> attributes_;
  std::unique_ptr<LinguisticUtterance> utt_;
};

// Segments of the phrased utterance:
//   0 sil | 1 th 2 @ | 3 p 4 ai | 5 l 6 @ 7 t | 8 @ 9 n | 10 @ | 11 t 12 ai |
//   13 n 14 i | 15 sil
// syllable stress sil 0 1 2 0 0 1 0 sil; words sil, the, pilot, of, a, tiny,
// sil.
TEST_F(WordFeaturesTest, PhrasedUtterance) {
  ItemAt(utt_->words(), 2)->set_val("emphasis", new Val("reduced"));
  const std::vector<FeatureCase> kCases = {
      {"word_type", 0, "sil"},
      {"word_type", 1, "the"},
      {"word_type", 3, "content"},
      {"word_type", 8, "of"},
      {"word_pos", 3, "content"},
      {"tobi_end_tone", 3, "L"},
      {"stress", 3, "1"},
      {"stress", 0, "sil"},
      {"right_stress", 5, "2"},
      {"left_stress", 3, "0"},
      {"left_stress", 1, "sil"},
      {"left_stress", 0, "-1"},
      {"emphasis", 1, "false"},
      {"emphasis", 3, "reduced"},
      {"phrasing", 0, "sil"},
      {"phrasing", 1, "mid"},
      {"phrasing", 12, "mid"},
      {"phrasing", 14, "s-final"},
      {"phrasing", 15, "sil"},
      {"syllable_vowel_name", 3, "ai"},
      {"syllable_vowel_name", 9, "@"},
      {"syllable_vowel_name", 0, "sil"},
      // Vowel then nasal, lateral then vowel, vowel then stop, a stop.
      {"sonorant_pollution", 8, "n"},
      {"sonorant_pollution", 5, "v"},
      {"sonorant_pollution", 2, "0"},
      {"sonorant_pollution", 3, "0"},
      {"sonorant_pollution", 15, "0"},
  };
  EXPECT_EQ(CheckFeatures(*attributes_, *utt_, kCases), "");
}

TEST_F(WordFeaturesTest, PhrasingAroundSilenceAndQuestions) {
  utt_ = StressedUtterance("go/'g-o sil/sil ten/'t-e-n now/'n-o-w sil/sil");
  ASSERT_NE(utt_, nullptr);
  // 0 g 1 o | 2 sil | 3 t 4 e 5 n | 6 n 7 o 8 w | 9 sil
  std::vector<FeatureCase> cases = {
      {"phrasing", 0, "p-final"},
      {"phrasing", 3, "mid"},
      {"phrasing", 6, "s-final"},
      // The last segment of the stream, a sonorant.
      {"sonorant_pollution", 8, "0"},
      {"sonorant_pollution", 7, "w"},
  };
  EXPECT_EQ(CheckFeatures(*attributes_, *utt_, cases), "");
  ItemAt(utt_->words(), 3)->set_val("question", new Val(true));
  ItemAt(utt_->words(), 2)->set_val("question", new Val(false));
  cases = {{"phrasing", 6, "s-final-q"}, {"phrasing", 3, "mid"}};
  EXPECT_EQ(CheckFeatures(*attributes_, *utt_, cases), "");
  // The stream's last segment is a sonorant with nothing after it.
  EraseFeature(ItemAt(utt_->segments(), 9), "name");
  utt_->segments().tail()->set_val("name", new Val("l"));
  cases = {{"sonorant_pollution", 9, "0"}};
  EXPECT_EQ(CheckFeatures(*attributes_, *utt_, cases), "");
}

TEST_F(WordFeaturesTest, MissingStress) {
  // "pilot"'s first syllable has no stress.
  EraseFeature(ItemAt(utt_->syllables(), 2), "stress");
  const std::string no_stress =
      "4 Bad lexicon entry for word \"pilot\" (no stress!)";
  ExpectFailure("stress", ItemAt(utt_->segments(), 3), {no_stress});
  ExpectFailure("right_stress", ItemAt(utt_->segments(), 4), {no_stress});
  ExpectFailure("left_stress", ItemAt(utt_->segments(), 5), {no_stress});
  ExpectFailure(
      "phrasing", ItemAt(utt_->segments(), 2),
      {"4 word \"the\": phone \"@\": Next syllable does not contain stress!"});
  // Without a word name the message says so.
  EraseFeature(ItemAt(utt_->words(), 2), "name");
  ExpectFailure("stress", ItemAt(utt_->segments(), 3),
                {"4 Bad lexicon entry for word \"UNKNOWN\" (no stress!)"});
}

TEST_F(WordFeaturesTest, MissingNames) {
  LinguisticItem* n = ItemAt(utt_->segments(), 9);
  EraseFeature(n, "name");
  const std::string n_dump = n->ToString();
  ExpectFailure("word_type", n,
                {"4 Phoneme does not contain name! Item dump: " + n_dump});
  ExpectFailure("phrasing", n,
                {"4 Phoneme doesn't have a name! Item dump: " + n_dump});
  ExpectFailure("sonorant_pollution", n,
                {"4 Phoneme does not contain name! Item dump: " + n_dump});
  ExpectFailure("sonorant_pollution", ItemAt(utt_->segments(), 8),
                {"4 Next phoneme does not contain name! Item dump: " + n_dump});
  // The vowel of "@-n" comes before the nameless segment; in "n-i" the
  // nameless segment is met first.
  std::string out;
  EXPECT_TRUE(attributes_->CalculateFeature(utt_.get(), "syllable_vowel_name",
                                            n, &out));
  EXPECT_EQ(out, "@");
  LinguisticItem* n2 = ItemAt(utt_->segments(), 13);
  EraseFeature(n2, "name");
  ExpectFailure(
      "syllable_vowel_name", ItemAt(utt_->segments(), 14),
      {"4 Phoneme does not contain name! Item dump: " + n2->ToString()});

  LinguisticItem* p = ItemAt(utt_->segments(), 3);
  EraseFeature(ItemAt(utt_->words(), 2), "name");
  ExpectFailure("word_type", p,
                {"4 Word does not contain name! Item dump: " + p->ToString()});
}

TEST_F(WordFeaturesTest, VoiceWithoutFunctionWords) {
  auto attributes = FixtureAttributes({"word_type"});
  ASSERT_NE(attributes, nullptr);
  LogCapture log;
  std::string out;
  EXPECT_TRUE(attributes->CalculateFeature(utt_.get(), "word_type",
                                           ItemAt(utt_->segments(), 1), &out));
  EXPECT_EQ(out, "content");
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Missing feature definition in phone_def: "
                          "word_type"));
}

TEST_F(WordFeaturesTest, SegmentsOutsideSyllables) {
  LinguisticItem* first = utt_->segments().Append();
  first->set_val("name", new Val("a"));
  LinguisticItem* second = utt_->segments().Append();
  second->set_val("name", new Val("sil"));
  LogCapture log;
  std::string out;
  EXPECT_TRUE(attributes_->CalculateFeature(utt_.get(), "stress", first, &out));
  EXPECT_EQ(out, "sil");
  // The previous segment of `first` is the final silence.
  EXPECT_TRUE(
      attributes_->CalculateFeature(utt_.get(), "left_stress", first, &out));
  EXPECT_EQ(out, "sil");
  EXPECT_TRUE(
      attributes_->CalculateFeature(utt_.get(), "left_stress", second, &out));
  EXPECT_EQ(out, "-1");
  EXPECT_TRUE(
      attributes_->CalculateFeature(utt_.get(), "phrasing", second, &out));
  EXPECT_EQ(out, "sil");
  EXPECT_THAT(log.lines(), IsEmpty());
  // Features that climb to the syllable or beyond fail without crashing.
  for (const char* feature :
       {"emphasis", "phrasing", "word_type", "syllable_vowel_name",
        "forward_position_of_phoneme_in_syllable", "num_words_in_phrase",
        "forward_position_of_phrase_in_utterance",
        "num_stressed_syllables_after_this_in_phrase"}) {
    log.Clear();
    EXPECT_FALSE(
        attributes_->CalculateFeature(utt_.get(), feature, first, &out))
        << feature;
    EXPECT_EQ(log.lines().size(), 2u) << feature;
  }
}

// A null item, an item without links and an item whose chain stops at any
// level: every feature answers without touching a missing link.
TEST_F(WordFeaturesTest, BrokenChainsAtEveryLevel) {
  auto utt = StressedUtterance("the/th-@ pilot/'p-ai.l-@-t");
  ASSERT_NE(utt, nullptr);
  // A segment under a syllable without word, under a word without token,
  // and under a token without phrase.
  auto make = [&](int levels) {
    LinguisticItem* top = nullptr;
    LinguisticItem* below = nullptr;
    for (int level = 0; level <= levels; ++level) {
      const int stream = LinguisticUtterance::kSegmentStream - level;
      LinguisticItem* item = utt->stream(stream).Append();
      item->set_val("name", new Val(level == 0 ? "a" : "sil"));
      if (below != nullptr) item->first_daughter(below);
      below = item;
      if (level == 0) top = item;
    }
    return top;
  };
  std::vector<const LinguisticItem*> segments = {nullptr, make(0), make(1),
                                                 make(2), make(3)};
  LogCapture log;
  for (const std::string& feature : attributes_->FeatureNames()) {
    for (size_t i = 0; i < segments.size(); ++i) {
      std::string out = "kept";
      const bool ok =
          attributes_->CalculateFeature(utt.get(), feature, segments[i], &out);
      if (i == 0 && feature != "word_pos" && feature != "tobi_end_tone") {
        EXPECT_FALSE(ok) << feature;
      }
    }
  }
  const std::vector<LinguisticAttributes::FeatureFunction> kDirect = {
      &LinguisticAttributes::NameCF, &LinguisticAttributes::LeftStressCF,
      &LinguisticAttributes::EmphasisCF, &LinguisticAttributes::YNCF,
      &LinguisticAttributes::NumWordsToNextContentWord};
  for (auto function : kDirect) {
    std::string out = "coronal";
    EXPECT_FALSE(((*attributes_).*function)(*utt, nullptr, &out));
  }
  LinguisticUtterance empty;
  EXPECT_TRUE(attributes_->SetPhonePositions(&empty, false));
}

}  // namespace
}  // namespace tavo
}  // namespace speech
