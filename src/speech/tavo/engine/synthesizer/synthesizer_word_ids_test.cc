// Synthesizer::WordIdsToUtterance and IsAudiable, through the tone
// synthesizer of the tests.

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/ling_arch/feature_values.h"
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes_test_util.h"
#include "speech/tavo/engine/testing/tone_synthesizer_for_test.h"
#include "speech/tavo/engine/testing/utterance_builder.h"

namespace speech {
namespace tavo {
namespace {

using testing_util::BuildUtterance;
using testing_util::ItemAt;
using testing_util::Items;
using testing_util::LoadParamsText;
using testing_util::Names;

// The tone synthesizer over parameters and a lexicon of the test's own.
class Probe : public testing_util::ToneSynthesizerForTest {
 public:
  // Points the tone synthesizer at the fixture's parameter map and lexicon by pointer, so the
  // fixture must outlive every call, and later edits through SetParam or clear() are what the
  // probe reads; the result is whether CompileLinguisticAttributes succeeded.
  bool Use(TreeMap* params, Lexicon* lexicon) {
    params_ = params;
    lexicon_ = lexicon;
    return CompileLinguisticAttributes();
  }
};

// Each test starts from the phone definitions, an en-GB voice with phone units and a unit
// specification of the segment name, and a lexicon whose one entry, "cat_n", has the pronunciation
// "k a1 t" under id "en-GB.n"; a word asks for it with the variant "n".
class WordIdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing_util::LoadPhoneDefs(&params_));
    ASSERT_TRUE(
        LoadParamsText("language \"en-GB\" ;\n"
                       "unit_type \"phone\" ;\n"
                       "specification.segment.this { \"name\" } ;\n",
                       &params_));
    LexiconProto::Entry entry;
    entry.set_id("cat_n");
    entry.set_c("");
    LexiconProto::Pronunciation* pron = entry.add_p();
    pron->set_id("en-GB.n");
    pron->set_v("k a1 t");
    lexicon_.Add(entry);
    ASSERT_TRUE(probe_.Use(&params_, &lexicon_));
  }

  // A request of the words of `description`, each with the pronunciation
  // (or "variant") given in `prons`.
  void Request(const std::string& description,
               const std::vector<std::string>& prons) {
    // A fresh output per request; release() ends the builder's ownership, and the utterance is
    // reached through output_ afterwards.
    output_.reset(new SynthesisOutput);
    output_->utterance_ = BuildUtterance(description).release();
    ASSERT_NE(output_->utterance_, nullptr);
    // Pronunciations go to the words in order; words beyond the end of `prons` get neither
    // feature.
    size_t i = 0;
    for (LinguisticItem* word : Items(output_->utterance_->words())) {
      if (i >= prons.size()) break;
      const std::string& pron = prons[i++];
      // rfind at position 0 tests for the prefix; "variant:n" sets "variant" to "n", as substr(8)
      // drops the 8 characters of "variant:".
      if (pron.rfind("variant:", 0) == 0) {
        word->set("variant", pron.substr(8));
      } else {
        word->set("pron", pron);
      }
    }
  }

  // LoadParamsText adds to params_ in place, and the probe sees the change through the pointer Use
  // gave it.
  void SetParam(const std::string& text) {
    ASSERT_TRUE(LoadParamsText(text, &params_));
  }

  LinguisticUtterance& utt() { return *output_->utterance_; }

  TreeMap params_;
  CombinedLexicon lexicon_;
  Probe probe_;
  std::unique_ptr<SynthesisOutput> output_;
};

// Runs once with phone units and once with diphones, each pass from a cleared map; "cat_n" comes
// from the lexicon and "one" from its own pronunciation, giving six segments with the stress
// digits gone from the names. Phones give one unit per segment; diphones skip only the utterance's
// first segment, so six segments give five units, and the second word's first segment still gets
// "t-t".
TEST_F(WordIdsTest, OneUnitItemPerPhoneOrDiphone) {
  for (const bool diphone : {false, true}) {
    params_.clear();
    ASSERT_TRUE(testing_util::LoadPhoneDefs(&params_));
    SetParam(diphone ? "language \"en-GB\" ; unit_type \"diphone\" ; "
                       "specification.right.segment.this { \"name\" } ;"
                     : "language \"en-GB\" ; unit_type \"phone\" ; "
                       "specification.segment.this { \"name\" } ;");
    Request("cat_n one", {"variant:n", "t o1 n"});
    ASSERT_TRUE(probe_.WordIdsToUnits(output_.get()));
    EXPECT_EQ(Names(utt().segments()),
              (std::vector<std::string>{"k", "a", "t", "t", "o", "n"}));
    EXPECT_EQ(
        Names(utt().units()),
        diphone ? (std::vector<std::string>{"k-a", "a-t", "t-t", "t-o", "o-n"})
                : (std::vector<std::string>{"k", "a", "t", "t", "o", "n"}));
    // Only with diphones is the head segment left without a unit, and the loop below checks that
    // no segment holds more than one.
    EXPECT_EQ(utt().segments().head()->first_daughter() == nullptr, diphone);
    for (const LinguisticItem* segment : Items(utt().segments())) {
      EXPECT_EQ(segment->first_daughter(), segment->last_daughter());
    }
    EXPECT_EQ(testing_util::CheckLinks(utt()), "");
  }
}

// The leading "." makes an empty first syllable before "p a1"; both phones still get unit items.
TEST_F(WordIdsTest, EmptyFirstSyllableStillGetsItsItems) {
  Request("w", {". p a1"});
  ASSERT_TRUE(probe_.WordIdsToUnits(output_.get()));
  EXPECT_EQ(Names(utt().units()), (std::vector<std::string>{"p", "a"}));
}

// The unknown "cow_n" fails on the first word: the log names it, and nothing is built for the
// second word and no syllable is made.
TEST_F(WordIdsTest, MissingWordFailsTheRequest) {
  Request("cow_n cat_n", {"variant:", "variant:"});
  LogCapture capture;
  EXPECT_FALSE(probe_.WordIdsToUnits(output_.get()));
  ASSERT_FALSE(capture.lines().empty());
  EXPECT_EQ(capture.lines().back().text,
            "Failed to fetch pronunciation for \"cow_n\" from lexicon");
  EXPECT_EQ(ItemAt(utt().words(), 1)->first_daughter(), nullptr);
  EXPECT_TRUE(utt().syllables().empty());
}

// Three early exits: a specification feature that cannot be computed, a missing "unit_type", and
// an output without an utterance.
TEST_F(WordIdsTest, RequestAndVoiceFailures) {
  // A unit list that cannot be made.
  SetParam("specification.segment.this { \"nonsense\" } ;");
  Request("a", {"p a1"});
  LogCapture capture;
  EXPECT_FALSE(probe_.WordIdsToUnits(output_.get()));
  EXPECT_EQ(capture.lines().back().text, "Failed to make unit features");

  // No "unit_type".
  Val* unit_type = params_["unit_type"];
  params_.erase("unit_type");
  delete unit_type;
  Request("a", {"p a1"});
  capture.Clear();
  // The nonsense specification is still loaded, but the "unit_type" check comes before
  // FillSpecification, so its message is the last one.
  EXPECT_FALSE(probe_.WordIdsToUnits(output_.get()));
  EXPECT_NE(capture.lines().back().text.find("'unit_type'"), std::string::npos);

  // No utterance.
  SynthesisOutput empty;
  EXPECT_FALSE(probe_.WordIdsToUnits(&empty));
}

// Five settings ask for labels and three do not; matching is exact, so "HMM" does not count. Here
// the label step fails, so a false result with the label message shows the step ran, and true
// shows it was skipped.
TEST_F(WordIdsTest, HmmLabelsAreAskedForByTheseVoices) {
  struct Case {
    const char* params;
    bool labels;
  };
  const Case kCases[] = {
      {"synthesis_method \"hmm\" ;", true},
      {"synthesis_method \"tamrin\" ;", true},
      {"synthesis_method \"embedded_hmm\" ;", true},
      {"synthesis_method \"unit_selection\" ; target_cost_method "
       "\"quillfern\" ;",
       true},
      {"synthesis_method \"unit_selection\" ; prosody_method \"hmm\" ;", true},
      {"synthesis_method \"unit_selection\" ;", false},
      {"synthesis_method \"HMM\" ;", false},
      {"", false},
  };
  for (const Case& c : kCases) {
    params_.clear();
    ASSERT_TRUE(testing_util::LoadPhoneDefs(&params_));
    SetParam("unit_type \"phone\" ; specification.segment.this { } ;");
    SetParam(c.params);
    Request("a", {"p a1"});
    LogCapture capture;
    EXPECT_EQ(probe_.WordIdsToUnits(output_.get()), !c.labels) << c.params;
    if (c.labels) {
      EXPECT_EQ(capture.lines().back().text,
                "Failed to add HMM features to utterance");
    }
  }
}

// With "hts_features.name" set the label step succeeds, and each of the two units of "p a1" gets
// an "hmm_label" naming its neighbours, with "sil" at both ends of the utterance.
TEST_F(WordIdsTest, HmmLabelsLandOnTheUnitItems) {
  ASSERT_TRUE(testing_util::LoadPhoneDefs(&params_));
  SetParam(
      "unit_type \"phone\" ; specification.segment.this { } ;"
      "synthesis_method \"embedded_hmm\" ; hts_features.name \"nm\" ;");
  Request("a", {"p a1"});
  ASSERT_TRUE(probe_.WordIdsToUnits(output_.get()));
  std::vector<std::string> labels;
  for (const LinguisticItem* item : Items(utt().units())) {
    labels.push_back(item->contains("hmm_label")
                         ? *item->features()["hmm_label"]->sval
                         : std::string("-"));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"^sil-p+a=", "^p-a+sil="}));
}

// The item's nested "voicemod" map as text, or "-" when there is none.
std::string VoiceModText(const LinguisticItem& item) {
  const TreeMap* vm = feature_values::FindMap(item, "voicemod");
  return vm == nullptr ? "-" : vm->ToString();
}

// Words: "one" with syllable 0 and segments 0 and 1, "two" with syllables 1 to 3 and segments 2 to
// 7, "three" in a second phrase with syllable 4 and segments 8 and 9. The spread starts at the
// second word, so "one" keeps its map untouched. In "two", syllable.0 and syllable.2 land on
// syllables 1 and 3, phoneme.1 on segment 3, phrase on phrase 0, and word stays on the word;
// "three" loses its map once syllable.0 reaches syllable 4.
TEST_F(WordIdsTest, VoiceModificationSpreadsFromTheSecondWordOn) {
  Request("one two | three", {"p a1", "p a1 . t o . n i", "s i1"});
  const std::string kFirst = "voicemod.syllable.0.rate 2 ;";
  LinguisticItem* first = ItemAt(utt().words(), 0);
  LinguisticItem* second = ItemAt(utt().words(), 1);
  LinguisticItem* third = ItemAt(utt().words(), 2);
  ASSERT_TRUE(LoadParamsText(kFirst, first));
  ASSERT_TRUE(
      LoadParamsText("voicemod.word.rate 7 ;\n"
                     "voicemod.syllable.0.pitch 2 ;\n"
                     "voicemod.syllable.2.pitch 3 ;\n"
                     "voicemod.phoneme.1.volume 4 ;\n"
                     "voicemod.phrase.rate 5 ;\n",
                     second));
  ASSERT_TRUE(LoadParamsText("voicemod.syllable.0.pitch 6 ;", third));
  const std::string first_before = VoiceModText(*first);
  ASSERT_TRUE(probe_.WordIdsToUnits(output_.get()));

  EXPECT_EQ(VoiceModText(*first), first_before);
  // Only the word level stays on the word, merged into its own map.
  EXPECT_EQ(VoiceModText(*second), "rate 7 ; ");
  EXPECT_FALSE(third->contains("voicemod"));
  // Syllables: "one" (0), "two" (1 to 3), "three" (4).
  std::vector<std::string> syllables;
  for (const LinguisticItem* s : Items(utt().syllables())) {
    syllables.push_back(VoiceModText(*s));
  }
  EXPECT_EQ(syllables, (std::vector<std::string>{"-", "pitch 2 ; ", "-",
                                                 "pitch 3 ; ", "pitch 6 ; "}));
  std::vector<std::string> segments;
  for (const LinguisticItem* s : Items(utt().segments())) {
    segments.push_back(VoiceModText(*s));
  }
  EXPECT_EQ(segments, (std::vector<std::string>{"-", "-", "-", "volume 4 ; ",
                                                "-", "-", "-", "-", "-", "-"}));
  EXPECT_EQ(VoiceModText(*ItemAt(utt().phrases(), 0)), "rate 5 ; ");
  EXPECT_EQ(VoiceModText(*ItemAt(utt().phrases(), 1)), "-");
}

// A word appended outside any token or phrase still gets its pronunciation; its phrase level is
// logged and dropped, yet the word's map goes too, as the level was taken out before the check,
// and the request succeeds.
TEST_F(WordIdsTest, PhraseLevelWithoutPhraseIsSkipped) {
  Request("one", {"p a1"});
  LinguisticItem* loose = utt().words().Append();
  loose->set("name", "loose");
  loose->set("pron", "t o1");
  ASSERT_TRUE(LoadParamsText("voicemod.phrase.rate 5 ;", loose));
  LogCapture capture;
  EXPECT_TRUE(probe_.WordIdsToUnits(output_.get()));
  EXPECT_EQ(capture.Summary(),
            std::vector<std::string>{
                "4 Word has no phrase for its phrase voice modification"});
  EXPECT_FALSE(loose->contains("voicemod"));
}

// The first word's "unit_exclude" does not appear on its units, while the second word's
// "model_exclude" reaches both of its units.
TEST_F(WordIdsTest, UnitRestrictionsReachTheUnits) {
  Request("one two", {"p a1", "t o1"});
  ItemAt(utt().words(), 0)->set("unit_exclude", "x");
  ItemAt(utt().words(), 1)->set("model_exclude", "y");
  ASSERT_TRUE(probe_.WordIdsToUnits(output_.get()));
  std::vector<std::string> got;
  for (const LinguisticItem* item : Items(utt().units())) {
    got.push_back(std::string(item->contains("unit_exclude") ? "u" : "-") +
                  (item->contains("model_exclude") ? "m" : "-"));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"--", "--", "-m", "-m"}));
}

// Words named "sil" alone are silent, and the match is case-sensitive, so "SIL" counts as sound;
// the steps below cover no words, a word without a name, a named one, and no utterance.
TEST_F(WordIdsTest, Audiability) {
  struct Case {
    const char* description;
    bool audiable;
  };
  const Case kCases[] = {
      {"sil sil", false},
      {"sil cat sil", true},
      {"SIL", true},
  };
  for (const Case& c : kCases) {
    Request(c.description, {});
    EXPECT_EQ(probe_.IsAudiable(output_.get()), c.audiable) << c.description;
  }
  Request("sil", {});
  utt().words().clear();
  EXPECT_FALSE(probe_.IsAudiable(output_.get()));
  // Words without a name do not count.
  utt().words().Append();
  EXPECT_FALSE(probe_.IsAudiable(output_.get()));
  utt().words().Append()->set("name", "cat");
  EXPECT_TRUE(probe_.IsAudiable(output_.get()));
  SynthesisOutput empty;
  EXPECT_FALSE(probe_.IsAudiable(&empty));
}

// "p a1" and "t o1" are four phones, each a tone of kToneSamples, streamed into a 1000-sample
// buffer.
TEST_F(WordIdsTest, TonesStampEndsAndGiveTimingInfo) {
  Request("one two", {"p a1", "t o1"});
  ASSERT_TRUE(probe_.WordIdsToUnits(output_.get()));
  std::unique_ptr<SynthesisState> state(probe_.InitStreaming(output_.get()));
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->status, SynthesisState::kNew);
  std::vector<short> audio;
  short buffer[1000];
  int calls = 0;
  // The cap of 100 calls ends the loop if the state never finishes; && stops before calls++ once
  // the state is finished, so calls counts only the calls made.
  while (state->status != SynthesisState::kFinished && calls++ < 100) {
    const int written =
        probe_.UnitsToWaveStreamed(output_.get(), buffer, 1000, state.get());
    ASSERT_NE(state->status, SynthesisState::kFailed);
    audio.insert(audio.end(), buffer, buffer + written);
  }
  EXPECT_EQ(audio.size(), 4u * Probe::kToneSamples);
  EXPECT_EQ(calls, 4);  // 3200 samples in pieces of 1000.
  output_info::Utterance info;
  ASSERT_TRUE(probe_.GenerateOutputInfo(output_.get(), &info));
  ASSERT_EQ(info.word_size(), 2);
  // The second word's second phone is the last, so its end time is the end of all 3200 samples.
  EXPECT_FLOAT_EQ(info.word(1).syllable(0).phoneme(1).end_time_sec(), 0.2f);

  // Whole synthesis must give the same samples as the streamed pieces joined.
  ASSERT_TRUE(probe_.UnitsToWaveWhole(output_.get()));
  ASSERT_NE(output_->wave_, nullptr);
  EXPECT_EQ(output_->wave_->samples(),
            std::vector<int16_t>(audio.begin(), audio.end()));
}

}  // namespace
}  // namespace tavo
}  // namespace speech
