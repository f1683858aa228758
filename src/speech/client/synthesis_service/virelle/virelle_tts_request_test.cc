// The engine's form of a request: rate and pitch as a voice modification,
// the setters' refusals and the sentence of an engine-specific request.

#include "speech/client/synthesis_service/virelle/virelle_tts_request.h"

#include <cmath>
#include <limits>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/public/tavo.pb.h"

namespace speech_client_synthesis_service {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

// Each row sets pitch, then rate, on a fresh request. Pitch spans 20 semitones either side of 1.0,
// so 0.75 gives 2^(10/12) ≈ 1.78 and 0 gives 2^(−20/12) ≈ 0.31. Rate sets the duration factor to
// 4^(1 − 2·rate), so 0 gives 4, 0.25 gives 2 and 1 gives 0.25.
TEST(VirelleTtsRequestTest, RateAndPitchBecomeTheVoiceModification) {
  struct Case {
    float pitch, rate;
    int result;
    double f0_scale, dur_scale;  // 0 for not present
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In the refused rows the other setter still succeeds, so a pitch of 1.01 leaves only the
  // duration factor 1.0 set. NaN fails both range checks and leaves the modification empty.
  const Case cases[] = {
      {0.5f, 0.5f, kTtsSuccess, 1.0, 1.0},
      {0.75f, 0.0f, kTtsSuccess, std::pow(2.0, 10.0 / 12), 4.0},
      {0.0f, 1.0f, kTtsSuccess, std::pow(2.0, -20.0 / 12), 0.25},
      {1.0f, 0.25f, kTtsSuccess, std::pow(2.0, 20.0 / 12), 2.0},
      {1.01f, 0.5f, kTtsValueOutOfRange, 0, 1.0},
      {0.5f, -0.0001f, kTtsValueOutOfRange, 1.0, 0},
      {nan, nan, kTtsValueOutOfRange, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "pitch " << c.pitch << " rate " << c.rate);
    VirelleTtsRequest request;
    const int pitch = request.SetPitch(c.pitch);
    const int rate = request.SetRate(c.rate);
    // The combined code is success only when neither setter refused.
    EXPECT_EQ(pitch == kTtsSuccess && rate == kTtsSuccess ? kTtsSuccess
                                                          : kTtsValueOutOfRange,
              c.result);
    // Presence is checked apart from the value because 0.5 must still store an explicit 1.0, while
    // a refused setter must store nothing.
    EXPECT_EQ(request.voice_mod().has_f0_scale(), c.f0_scale != 0);
    EXPECT_EQ(request.voice_mod().has_dur_scale(), c.dur_scale != 0);
    if (c.f0_scale != 0) {
      // Exact equality: the stored factor must be the double-precision power narrowed to float.
      EXPECT_EQ(request.voice_mod().f0_scale(), static_cast<float>(c.f0_scale));
    }
    if (c.dur_scale != 0) {
      EXPECT_EQ(request.voice_mod().dur_scale(),
                static_cast<float>(c.dur_scale));
    }
    // Any one accepted setter marks the modification present.
    EXPECT_EQ(request.has_voice_mod(), c.f0_scale != 0 || c.dur_scale != 0);
  }
  // A request with no setter call reports none.
  EXPECT_FALSE(VirelleTtsRequest().has_voice_mod());
}

TEST(VirelleTtsRequestTest, VoicePropertiesVolumeAndListener) {
  VirelleTtsRequest request;
  // The engine argument may be null for index 0.
  EXPECT_EQ(request.SetVoice(nullptr, 0), kTtsSuccess);
  // Stderr is captured so the log line can be matched: severity E, then the request's source path,
  // then the message with the refused index.
  testing::internal::CaptureStderr();
  EXPECT_EQ(request.SetVoice(nullptr, 2), kTtsFailure);
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              AllOf(HasSubstr(" E: speech/client/synthesis_service/virelle/"
                              "virelle_tts_request:"),
                    HasSubstr(": Voice index 2 is out of range\n")));
  EXPECT_EQ(request.SetProperty("speed", "1"), kTtsUnsupportedSetting);
  EXPECT_EQ(request.volume(), 1.0f);
  // The volume is kept unchecked; the engine clamps its effect.
  EXPECT_EQ(request.SetVolume(7.0f), kTtsSuccess);
  EXPECT_EQ(request.volume(), 7.0f);
  // -1 is the value before any timing point; AdvancePiece resets only values above 0, so it stays
  // -1.
  EXPECT_EQ(request.last_timepoint_value(), -1);
}

TEST(VirelleTtsRequestTest, EngineSpecificRequestRefusals) {
  speech::SynthesisEngineSpecificRequest none;
  speech::SynthesisEngineSpecificRequest both;
  // Both sentence kinds are set in one extension, which the request must refuse.
  speech::tavo::TavoRequest* payload =
      both.MutableExtension(speech::tavo::tavo_request);
  payload->mutable_sentence()->add_say()->set_text("one");
  payload->mutable_tavo2_sentence();
  speech::SynthesisEngineSpecificRequest empty;
  // The extension is present but has neither sentence set.
  empty.MutableExtension(speech::tavo::tavo_request);
  struct Case {
    const speech::SynthesisEngineSpecificRequest* request;
    const char* line;
  };
  const Case cases[] = {
      {nullptr, "SynthesisEngineSpecificRequest TavoRequest extension missing"},
      {&none, "SynthesisEngineSpecificRequest TavoRequest extension missing"},
      {&both, "Both tavo1 and tavo2 sentences specified in request!"},
      {&empty, "TavoRequest needs tavo1 or tavo2 sentence specified!"},
  };
  for (const Case& c : cases) {
    VirelleTtsRequest request;
    // Setting text first lets each refusal be checked for leaving the earlier state untouched.
    const char text[] = "keep me";
    request.SetText(text);
    testing::internal::CaptureStderr();
    // Null and an absent extension give the same message.
    EXPECT_EQ(request.SetEngineSpecific(c.request), kTtsFailure) << c.line;
    EXPECT_THAT(
        testing::internal::GetCapturedStderr(),
        AllOf(HasSubstr(" E: "), HasSubstr(std::string(": ") + c.line + "\n")));
    // A refused request keeps its text and takes no sentence.
    EXPECT_EQ(request.text(), text);
    EXPECT_EQ(request.markup_sentence(), nullptr);
    EXPECT_EQ(request.tavo2_sentence(), nullptr);
  }
}

TEST(VirelleTtsRequestTest, TheSentenceOfAnEngineSpecificRequestWins) {
  speech::SynthesisEngineSpecificRequest first;
  first.MutableExtension(speech::tavo::tavo_request)
      ->mutable_sentence()
      ->add_say()
      ->set_text("from markup");
  speech::SynthesisEngineSpecificRequest second;
  // A sentence without its required fields is taken as it is.
  second.MutableExtension(speech::tavo::tavo_request)->mutable_tavo2_sentence();

  VirelleTtsRequest request;
  request.SetText("plain text");
  // Success here also clears the plain text set just before, so text() returns null.
  ASSERT_EQ(request.SetEngineSpecific(&second), kTtsSuccess);
  EXPECT_EQ(request.text(), nullptr);
  EXPECT_EQ(request.markup_sentence(), nullptr);
  ASSERT_NE(request.tavo2_sentence(), nullptr);
  // A copy: the caller's message stays its own.
  EXPECT_NE(request.tavo2_sentence(),
            &second.GetExtension(speech::tavo::tavo_request).tavo2_sentence());

  // A second call with the markup kind is also accepted, and its content can be read through the
  // request's copy.
  ASSERT_EQ(request.SetEngineSpecific(&first), kTtsSuccess);
  ASSERT_NE(request.markup_sentence(), nullptr);
  EXPECT_EQ(request.markup_sentence()->say(0).text(), "from markup");
}

}  // namespace
}  // namespace speech_client_synthesis_service
