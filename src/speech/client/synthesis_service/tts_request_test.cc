/*
 * Checks TtsRequest's setters: the unit range of rate, pitch and volume at its edges and beyond
 * it, and how voice, text and properties are stored.
 */
#include "speech/client/synthesis_service/tts_request.h"

#include <cmath>
#include <limits>

#include "gtest/gtest.h"
#include "speech/client/synthesis_service/testing/tone_engine.h"

namespace speech_client_synthesis_service {
namespace {

TEST(TtsRequestTest, UnitValuesAreKeptOthersRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    int result;
  };
  const Case cases[] = {
      {0.0f, kTtsSuccess},
      {1.0f, kTtsSuccess},
      {0.5f, kTtsSuccess},
      {1.0001f, kTtsValueOutOfRange},
      {-0.0001f, kTtsValueOutOfRange},
      {nan, kTtsValueOutOfRange},
      {inf, kTtsValueOutOfRange},
      {-inf, kTtsValueOutOfRange},
  };
  struct Field {
    const char* name;
    // Captureless lambdas convert to these plain function pointers, so one table drives all three
    // setters through the same cases.
    int (*set)(TtsRequest*, float);
    float (*get)(const TtsRequest&);
  };
  const Field fields[] = {
      {"rate", [](TtsRequest* r, float v) { return r->SetRate(v); },
       [](const TtsRequest& r) { return r.rate(); }},
      {"pitch", [](TtsRequest* r, float v) { return r->SetPitch(v); },
       [](const TtsRequest& r) { return r.pitch(); }},
      {"volume", [](TtsRequest* r, float v) { return r->SetVolume(v); },
       [](const TtsRequest& r) { return r.volume(); }},
  };
  for (const Field& field : fields) {
    for (const Case& c : cases) {
      // Each case gets a fresh request, so a refused value is compared with kNotSet rather than
      // with the previous case's value.
      TtsRequest request;
      EXPECT_EQ(field.set(&request, c.value), c.result)
          << field.name << " " << c.value;
      // NaN only appears with a refusal, so want is never NaN and EXPECT_EQ can compare it.
      float want = c.result == kTtsSuccess ? c.value : TtsRequest::kNotSet;
      EXPECT_EQ(field.get(request), want) << field.name << " " << c.value;
    }
  }
}

TEST(TtsRequestTest, VoiceTextAndProperties) {
  tts_testing::ToneEngine engine;  // one voice
  TtsRequest request;
  // Index 1 equals the count of one voice, so it is out of range, and the default index 0 stays.
  EXPECT_EQ(request.SetVoice(&engine, 1), kTtsFailure);
  EXPECT_EQ(request.engine(), &engine) << "kept all the same";
  EXPECT_EQ(request.voice_index(), 0);
  EXPECT_EQ(request.SetVoice(&engine, -1), kTtsFailure);
  EXPECT_EQ(request.SetVoice(&engine, 0), kTtsSuccess);
  EXPECT_EQ(request.SetVoice(nullptr, 0), kTtsFailure);

  char text[] = "hello";
  request.SetText(text);
  text[0] = 'j';
  EXPECT_EQ(request.text(), "hello") << "a copy";
  request.SetText(nullptr);
  EXPECT_EQ(request.text(), "");

  EXPECT_EQ(request.SetProperty("a", "1"), kTtsSuccess);
  // A null value still appends the pair, stored as an empty string, so two entries follow.
  EXPECT_EQ(request.SetProperty("b", nullptr), kTtsSuccess);
  ASSERT_EQ(request.properties().size(), 2u);
  EXPECT_EQ(request.properties()[1].first, "b");
  EXPECT_EQ(request.properties()[1].second, "");
}

}  // namespace
}  // namespace speech_client_synthesis_service
