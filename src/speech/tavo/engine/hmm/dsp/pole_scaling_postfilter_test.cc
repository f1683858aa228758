/*
 * Checks the postfilter against hand-computed values: the three-frame smoothing and per-index
 * weights, and the pole-radius reading on a one-pole cepstrum. It also covers the de-emphasis
 * round trip with history shifting on short and null frames, matrix spreading with a custom table
 * and with the built-in identity, the refusal of long frames in table modes, and the MLSA
 * vocoder's use of an attached postfilter. Each test builds its own history, so no state passes
 * between tests, and LogCapture collects the Warn and Error messages that are checked.
 */
#include "speech/tavo/engine/hmm/dsp/pole_scaling_postfilter.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/hmm/dsp/mlsa_vocoder.h"
#include "speech/tavo/engine/hmm/dsp/test_vowel.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

TEST(PoleScalingPostfilterTest, SmoothedScaleWeightsEachCoefficient) {
  struct Case {
    float h0, h1, s, factor;
  } cases[] = {{0, 0, 0, 1}, {0.1f, -0.2f, 0.3f, 1}, {0.5f, 0.5f, 0.5f, 0.4f}};
  for (const Case& c : cases) {
    PoleScalingPostfilter postfilter(false, false, c.factor);
    std::vector<float> history = {c.h0, c.h1};
    std::vector<float> frame = {3, 1, -0.5f, 0.25f, 0.1f};
    const std::vector<float> before = frame;
    // The second scale value, 99, shows that only scale[0] is read.
    postfilter.ApplyToFrame(5, {c.s, 99}, frame.data(), &history);
    // After the call the history holds the old h1 followed by the new scale.
    EXPECT_THAT(history, ::testing::ElementsAre(c.h1, c.s));
    const double sigma = 0.15 * c.h0 + 0.7 * c.h1 + 0.15 * c.s;
    EXPECT_EQ(frame[0], before[0]);
    for (int i = 1; i < 5; ++i) {
      EXPECT_NEAR(frame[i], before[i] * std::exp(i * sigma * c.factor), 1e-6)
          << i;
    }
  }
}

TEST(PoleScalingPostfilterTest, ScalesThePoleRadius) {
  // The cepstrum of 1 / (1 - p z^-1) is p^i / i; scaled by e^(sigma) per
  // index it is that of the pole r p with r = e^(sigma factor).
  const float p = 0.8f, factor = 1.0f;
  std::vector<float> frame(20, 0.0f);
  for (int i = 1; i < 20; ++i) frame[i] = std::pow(p, i) / i;
  // With scale 0 the smoothed value is 0.7 * -0.1 = -0.07, so r = e^-0.07, about 0.932, and the
  // pole moves from 0.8 to about 0.746.
  std::vector<float> history = {0.0f, -0.1f};
  PoleScalingPostfilter(false, false, factor)
      .ApplyToFrame(20, {0.0f}, frame.data(), &history);
  const double r = std::exp(0.7 * -0.1 * factor);
  for (int i = 1; i < 20; ++i) {
    EXPECT_NEAR(frame[i], std::pow(r * p, i) / i, 1e-6) << i;
  }
}

TEST(PoleScalingPostfilterTest, DeemphasisRoundTripAndShortFrames) {
  PoleScalingPostfilter postfilter(false, true, 1.0f);
  std::vector<float> history = {0, 0};
  std::vector<float> frame = dsp::VowelMelCepstrum(24, 0.42f, 16000, 0);
  const std::vector<float> before = frame;
  // History and scale are zero, so sigma is 0, every weight is 1 and only the de-emphasis add and
  // subtract act; the frame must come back within 1e-6.
  postfilter.ApplyToFrame(25, {0.0f}, frame.data(), &history);
  for (int i = 0; i < 25; ++i) EXPECT_NEAR(frame[i], before[i], 1e-6) << i;
  // n = 1: only the history moves.
  postfilter.ApplyToFrame(1, {0.5f}, frame.data(), &history);
  EXPECT_THAT(history, ::testing::ElementsAre(0.0f, 0.5f));
  EXPECT_EQ(frame[0], before[0]);
  // Without a frame the history still moves.
  postfilter.ApplyToFrame(25, {0.25f}, nullptr, &history);
  // The history moves from {0, 0.5} to {0.5, 0.25} with no frame to scale.
  EXPECT_THAT(history, ::testing::ElementsAre(0.5f, 0.25f));
}

TEST(PoleScalingPostfilterTest, MatrixModeSpreadsTheChange) {
  LogCapture capture;
  PoleScalingPostfilter postfilter(true, false, 1.0f);
  // Matrix mode is on, so the constructor logs its single Warn.
  EXPECT_EQ(capture.Texts(LogLevel::Warn).size(), 1u);
  const int n = PoleScalingPostfilter::kTableSize;
  std::vector<float> matrix(n * n, 0.0f);
  for (int i = 0; i < n; ++i) matrix[i * n + i] = 1;
  // Two off-diagonal entries: row 1 takes half of coefficient 2's change, and row 3 takes minus a
  // quarter of coefficient 1's change.
  matrix[1 * n + 2] = 0.5f;
  matrix[3 * n + 1] = -0.25f;
  std::vector<float> frame = {1, 0.4f, -0.2f, 0.1f};
  std::vector<float> history = {0, 1};
  postfilter.ApplyToFrameWithMatrix(4, {0.0f}, frame.data(), &history,
                                    matrix.data());
  // History {0, 1} with scale 0 gives sigma 0.7 * 1 = 0.7; u1, u2 and u3 are the plain-scaling
  // changes (e^(i sigma) - 1) frame[i].
  const double sigma = 0.7;
  const double u1 = (std::exp(sigma) - 1) * 0.4;
  const double u2 = (std::exp(2 * sigma) - 1) * -0.2;
  const double u3 = (std::exp(3 * sigma) - 1) * 0.1;
  EXPECT_EQ(frame[0], 1);
  EXPECT_NEAR(frame[1], 0.4 + u1 + 0.5 * u2, 1e-5);
  // Row 2 has only its diagonal entry, so frame[2] is plainly scaled.
  EXPECT_NEAR(frame[2], -0.2 + u2, 1e-5);
  EXPECT_NEAR(frame[3], 0.1 + u3 - 0.25 * u1, 1e-5);
  // The shipped identity table equals plain scaling.
  std::vector<float> a = {1, 0.4f, -0.2f, 0.1f}, b = a;
  // Each postfilter gets its own copy of the same history, so both compute sigma 0.7.
  std::vector<float> ha = {0, 1}, hb = {0, 1};
  postfilter.ApplyToFrame(4, {0.0f}, a.data(), &ha);
  PoleScalingPostfilter(false, false, 1.0f)
      .ApplyToFrame(4, {0.0f}, b.data(), &hb);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 1e-6);
}

TEST(PoleScalingPostfilterTest, LongFramesWithTablesAreRefused) {
  LogCapture capture;
  PoleScalingPostfilter postfilter(false, true, 1.0f);
  // History {1, 1} with scale 1 gives sigma 1; with de-emphasis on, 41 coefficients exceed the
  // 40-entry table.
  std::vector<float> frame(41, 0.5f), history = {1, 1};
  postfilter.ApplyToFrame(41, {1.0f}, frame.data(), &history);
  // The refused frame is untouched, and exactly one Error names the length.
  EXPECT_EQ(frame, std::vector<float>(41, 0.5f));
  EXPECT_THAT(capture.Texts(LogLevel::Error),
              ::testing::ElementsAre(::testing::HasSubstr("41")));
  // Plain scaling has no table and takes any length.
  PoleScalingPostfilter(false, false, 1.0f)
      .ApplyToFrame(41, {1.0f}, frame.data(), &history);
  // The history is still {1, 1}, so plain mode turns frame[40] into 0.5 e^40.
  EXPECT_NE(frame[40], 0.5f);
}

// The vocoder scales frame k with scale vector k + 1 after priming on vector
// 0, and leaves the last frame alone.
TEST(PoleScalingPostfilterTest, VocoderScalesAllButTheLastFrame) {
  SynthParams params;
  params.postfilter_coef = 0;
  dsp::MlsaVocoder vocoder;
  ASSERT_TRUE(vocoder.Initialize(params, 4, 16000, 8, 0, true));
  const std::vector<std::vector<float>> scales = {{0.1f}, {0.2f}, {0.3f}};
  vocoder.AttachPoleScaling(
      std::make_unique<PoleScalingPostfilter>(false, false, 1.0f), &scales);
  const std::vector<float> base = {1, 0.4f, -0.2f, 0.1f, 0.05f};
  std::vector<float> frame = base;
  vocoder.set_frame_index(0);
  vocoder.FilterFirstFrame(params, frame.data(), 4);
  // Priming on vector 0 leaves the history at {0, 0.1}, and frame 0 uses scale 0.2: sigma = 0.07 +
  // 0.03 = 0.1.
  const double sigma = 0.15 * 0 + 0.7 * 0.1 + 0.15 * 0.2;
  for (int i = 1; i <= 4; ++i) {
    EXPECT_NEAR(frame[i], base[i] * std::exp(i * sigma), 1e-6) << i;
  }
  std::vector<float> excitation(8, 0.0f);
  std::vector<int16_t> out(8);
  for (int k = 1; k <= 2; ++k) {
    frame = base;
    vocoder.set_frame_index(k);
    vocoder.FilterNextFrame(params, frame.data(), 4, out.data(),
                            excitation.data());
    // Frame 1 is scaled with vector 2; frame 2 would need vector 3, which the three-entry list
    // lacks, so it stays as given.
    if (k == 1) {
      EXPECT_NE(frame, base);
    } else {
      EXPECT_EQ(frame, base);
    }
  }
}

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
