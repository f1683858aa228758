/*
 * Checks the excitation by generating consecutive frames with Frames, which feeds one F0 per frame
 * to the same object and joins the output. The tests cover the start of the noise sequence, pulse
 * positions at a fixed and a gliding period, unit mean power, noise across voicing changes and the
 * handling of bad F0 values.
 */
#include "speech/tavo/engine/hmm/dsp/pulse_excitation.h"

#include <cmath>
#include <limits>
#include <vector>

#include "gtest/gtest.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace dsp {
namespace {

std::vector<float> Frames(PulseExcitation* p, const std::vector<float>& f0s) {
  std::vector<float> out;
  for (float f0 : f0s) {
    std::vector<float> frame(p->frame_length());
    p->Generate(f0, frame.data());
    out.insert(out.end(), frame.begin(), frame.end());
  }
  return out;
}

TEST(PulseExcitationTest, NoiseStartsFromStateOne) {
  PulseExcitation p(16000, 80);
  const std::vector<float> out = Frames(&p, {0});
  EXPECT_NEAR(out[0], 0.0562f, 1e-4);
  EXPECT_NEAR(out[1], -1.3135f, 1e-4);
  EXPECT_NEAR(out[2], -1.9127f, 1e-4);
}

TEST(PulseExcitationTest, PulsePositionsAndGlide) {
  PulseExcitation p(16000, 80);
  const std::vector<float> out = Frames(&p, {100, 100, 100});
  for (size_t i = 0; i < out.size(); ++i) {
    // At 160 samples per period the first pulse is at sample 0 and the counter reaches 160 again
    // at sample 159; the next pulse would be at 319, past the three frames.
    const bool pulse = i == 0 || i == 159;
    EXPECT_FLOAT_EQ(out[i], pulse ? sqrtf(160) : 0.0f) << i;
  }
  // 100 Hz then 200 Hz: the period falls towards 80 within the frame.
  PulseExcitation glide(16000, 80);
  // In the second frame the period falls by 1 per sample from 160, and a pulse of sqrt(120) comes
  // at sample 120, leaving the counter at 40 when the frame ends. The third frame, at period 80,
  // then pulses once, at sample 199.
  const std::vector<float> g = Frames(&glide, {100, 200, 200});
  int pulses_in_last = 0;
  for (int i = 160; i < 240; ++i) pulses_in_last += g[i] != 0;
  EXPECT_EQ(pulses_in_last, 1);
  for (int i = 160; i < 240; ++i) {
    if (g[i] != 0) {
      EXPECT_FLOAT_EQ(g[i], sqrtf(80));
    }
  }
}

TEST(PulseExcitationTest, MeanPowerIsOne) {
  for (float f0 : {0.0f, 73.0f, 100.0f, 151.3f, 400.0f}) {
    PulseExcitation p(16000, 80);
    std::vector<float> f0s(400, f0);
    const std::vector<float> out = Frames(&p, f0s);
    double power = 0;
    for (float v : out) power += v * v;
    EXPECT_NEAR(power / out.size(), 1.0, 0.03) << f0;
  }
}

TEST(PulseExcitationTest, VoicingChangesAreNoise) {
  PulseExcitation p(16000, 80);
  // Frame 0 is unvoiced, and frame 1 follows an unvoiced frame, so it is all noise. Frame 2 starts
  // with its counter at a full period and pulses on its first sample, 160.
  const std::vector<float> out = Frames(&p, {0, 100, 100});
  int zeros = 0;
  for (int i = 80; i < 160; ++i) zeros += out[i] == 0;
  EXPECT_EQ(zeros, 0);  // the first voiced frame is noise
  EXPECT_FLOAT_EQ(out[160], sqrtf(160));
}

TEST(PulseExcitationTest, BadF0IsUnvoiced) {
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(), -100.0f};
  for (float f0 : bad) {
    PulseExcitation p(16000, 80), ref(16000, 80);
    // NaN, infinity and -100 are each read as 0, so they give the same noise as a reference object
    // fed zeros.
    EXPECT_EQ(Frames(&p, {f0, f0}), Frames(&ref, {0, 0}));
  }
  PulseExcitation tiny(16000, 80);
  // 1e-30 Hz gives a period far above 1e7 samples, which Generate clamps to 1e7, so the output
  // stays finite.
  for (float v : Frames(&tiny, {1e-30f, 1e-30f})) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
