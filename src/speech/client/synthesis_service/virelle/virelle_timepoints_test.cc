// The timing pass over hand-made timing info.

#include "speech/client/synthesis_service/virelle/virelle_timepoints.h"

#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "google/protobuf/text_format.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/ling_arch/feature_values.h"
#include "speech/tavo/engine/synthesizer/synthesis_state.h"
#include "speech/tavo/engine/testing/tone_synthesizer_for_test.h"
#include "speech/tavo/engine/testing/utterance_builder.h"

namespace speech_client_synthesis_service {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

class RecordingListener : public TtsTimepointListener {
 public:
  void ExpectTimepoint(float seconds, int value) override {
    points.emplace_back(seconds, value);
  }
  std::vector<std::pair<float, int>> points;
};

speech::tavo::output_info::Utterance Info(const std::string& text) {
  speech::tavo::output_info::Utterance info;
  // A word may lack its (required) token index.
  google::protobuf::TextFormat::Parser parser;
  parser.AllowPartialMessage(true);
  EXPECT_TRUE(parser.ParseFromString(text, &info));
  return info;
}

// Tokens "Hi" (ends at 2), "twenty-one" (13), "there" (19).
const char kTokens[] =
    "token { end { unicode_index: 2 } } "
    "token { end { unicode_index: 13 } } "
    "token { end { unicode_index: 19 } } ";

TEST(VirelleTimepointsTest, OneRisingPointPerToken) {
  // "twenty-one" is spoken as two words; the last phoneme of "Hi" has no
  // time yet, so the one before it counts.
  const auto info = Info(std::string(kTokens) +
                         "word { token_index: 0 syllable { phoneme { "
                         "end_time_sec: 0.25 } phoneme { } } } "
                         "word { token_index: 1 syllable { phoneme { "
                         "end_time_sec: 0.5 } } syllable { phoneme { "
                         "end_time_sec: 0.75 } } } "
                         "word { token_index: 1 syllable { phoneme { "
                         "end_time_sec: 1.0 } } } "
                         "word { token_index: 2 syllable { phoneme { "
                         "end_time_sec: 1.5 } } }");
  RecordingListener listener;
  int last = -1;
  ReportTimepoints(info, &listener, &last);
  EXPECT_THAT(listener.points, ElementsAre(Pair(0.0f, 0), Pair(0.25f, 2),
                                           Pair(0.75f, 13), Pair(1.5f, 19)));
  EXPECT_EQ(last, 19);
  // A later pass over the same info reports nothing again.
  listener.points.clear();
  ReportTimepoints(info, &listener, &last);
  EXPECT_THAT(listener.points, ElementsAre());
}

TEST(VirelleTimepointsTest, WordsWithoutTimeOrTokenReportNothing) {
  const auto info = Info(std::string(kTokens) +
                         // No phoneme has a time yet.
                         "word { token_index: 0 syllable { phoneme { } } } "
                         // Outside the token list, either way.
                         "word { token_index: 7 syllable { phoneme { "
                         "end_time_sec: 0.5 } } } "
                         "word { token_index: -3 syllable { phoneme { "
                         "end_time_sec: 0.5 } } } "
                         "word { token_index: 2 syllable { phoneme { "
                         "end_time_sec: 0.9 } } } "
                         // Unset.
                         "word { syllable { phoneme { end_time_sec: 1 } } }");
  RecordingListener listener;
  int last = -1;
  ReportTimepoints(info, &listener, &last);
  EXPECT_THAT(listener.points, ElementsAre(Pair(0.0f, 0), Pair(0.9f, 19)));

  // A token without an end reports nothing.
  listener.points.clear();
  last = 0;
  ReportTimepoints(Info("token { } word { token_index: 0 syllable { "
                        "phoneme { end_time_sec: 0.5 } } }"),
                   &listener, &last);
  EXPECT_THAT(listener.points, ElementsAre());
  EXPECT_EQ(last, 0);
}

// The chunk-by-chunk reporter against a whole pass over freshly made info
// after every chunk, while the tone synthesizer times one unit after
// another: the same points after the same chunks, for chunks shorter than a
// unit, of a unit and longer. The text has a word without phonemes, a token
// spoken as two words and a token without an end.
TEST(VirelleTimepointsTest, ChunkReportsMatchWholePassesAfterEveryChunk) {
  using speech::tavo::SynthesisState;
  using speech::tavo::testing_util::Items;
  const int tone =
      speech::tavo::testing_util::ToneSynthesizerForTest::kToneSamples;
  for (int chunk : {tone / 3, tone, 2 * tone + 1, 100 * tone}) {
    SCOPED_TRACE(chunk);
    speech::tavo::SynthesisOutput output;
    output.utterance_ =
        speech::tavo::testing_util::BuildUtterance(
            "sil/sil | hello/h-e.'l-ou there/dh-e-r | "
            "2=two/t-u+times/t-ai-m-z nothing sure/sh-u-r | ok/ou.k-ei | "
            "sil/sil",
            speech::tavo::testing_util::SpecMode::kPhones)
            .release();
    ASSERT_NE(output.utterance_, nullptr);
    int index = 0;
    for (speech::tavo::LinguisticItem* token :
         Items(output.utterance_->tokens())) {
      token->set_val("start_char", new speech::tavo::Val(3 * index));
      // The last but one token has no end.
      if (index != 5) {
        token->set_val("end_char", new speech::tavo::Val(3 * index + 2));
      }
      ++index;
    }
    speech::tavo::testing_util::ToneSynthesizerForTest synthesizer;
    std::unique_ptr<SynthesisState> state(synthesizer.InitStreaming(&output));
    ASSERT_NE(state, nullptr);
    std::vector<short> buffer(chunk);
    RecordingListener chunked, whole;
    int chunked_last = -1, whole_last = -1;
    ChunkTimepoints timepoints;
    int chunks = 0;
    while (state->status != SynthesisState::kFinished && ++chunks < 10000) {
      synthesizer.UnitsToWaveStreamed(&output, buffer.data(), chunk,
                                      state.get());
      ASSERT_TRUE(timepoints.Report(synthesizer, output,
                                    state->status == SynthesisState::kFinished,
                                    &chunked, &chunked_last));
      speech::tavo::output_info::Utterance info;
      ASSERT_TRUE(synthesizer.GenerateOutputInfo(&output, &info));
      ReportTimepoints(info, &whole, &whole_last);
      ASSERT_EQ(chunked.points, whole.points) << "after chunk " << chunks;
      ASSERT_EQ(chunked_last, whole_last);
    }
    // The opening point and one per token with an end.
    EXPECT_EQ(whole.points.size(), 7u);
  }
}

}  // namespace
}  // namespace speech_client_synthesis_service
