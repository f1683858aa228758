// The timing pass over hand-made timing info.

#include "speech/client/synthesis_service/virelle/virelle_timepoints.h"

#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "google/protobuf/text_format.h"
#include "gtest/gtest.h"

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

}  // namespace
}  // namespace speech_client_synthesis_service
