#include "speech/tavo/engine/vocoder/harmonic_shaping.h"

#include <cmath>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/vocoder/harmonic_sampler.h"

namespace speech {
namespace tavo {
namespace vocoder {
namespace {

using Random = math::Random<float>;

class ProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sampler_.Initialize(16000, 640, 64));
    processor_.Initialize(16000, 80);
  }

  // A sampled frame of F0 f0 (0: unvoiced), flat spectrum, aperiodicity
  // cepstrum log(ap), the given voiced duration.
  SpeechFrame<float> Sampled(float f0, float ap, int voiced_duration) {
    SpeechFrame<float> frame;
    frame.Initialize(16000, 0, {0.0f}, {std::log(ap)}, f0);
    frame.voiced_duration = voiced_duration;
    EXPECT_TRUE(sampler_.Sample(&frame));
    return frame;
  }

  SpectralSamplerForMcep<float, Random> sampler_;
  ProcessHarmonicSpectra<float, Random> processor_;
};

TEST_F(ProcessorTest, OnsetSuppressesAperiodicity) {
  EXPECT_EQ(processor_.onset_length(), 320);
  for (int duration : {80, 160, 240, 320}) {
    SpeechFrame<float> frame = Sampled(100, 0.5f, duration);
    ASSERT_TRUE(processor_.Process(&frame));
    float top = 0;
    for (float a : frame.aperiodicities) top = std::max(top, a);
    if (duration < 320) {
      EXPECT_EQ(top, 0) << duration;
    } else {
      EXPECT_EQ(top, 1) << duration;
    }
  }
}

TEST_F(ProcessorTest, SteadyVoicedBands) {
  SpeechFrame<float> frame = Sampled(100, 1e-6f, 400);
  const std::vector<float> pulse = frame.phases;
  ASSERT_TRUE(processor_.Process(&frame));
  // 500 Hz (harmonic 5): no aperiodicity, pulse phase kept; up to 5200 Hz the
  // phases are kept; 6000 Hz (harmonic 60): aperiodicity 1.
  EXPECT_EQ(frame.aperiodicities[4], 0);
  EXPECT_NEAR(frame.phases[4], pulse[4], 1e-3);
  EXPECT_NEAR(frame.phases[40], pulse[40], 0.05);
  EXPECT_EQ(frame.aperiodicities[59], 1);
  EXPECT_NEAR(processor_.PerturbationWeight(1), 1, 1e-6);
  EXPECT_NEAR(processor_.PerturbationWeight(0), 0, 1e-6);
  // Processing again changes nothing.
  const SpeechFrame<float> copy = frame;
  ASSERT_TRUE(processor_.Process(&frame));
  EXPECT_EQ(frame.phases, copy.phases);
}

TEST_F(ProcessorTest, UnvoicedTaper) {
  SpeechFrame<float> frame = Sampled(0, 1, 0);
  const float amplitudes[] = {1, 2, 4, 3, 3};
  for (size_t i = 0; i < frame.amplitudes.size(); ++i) {
    frame.amplitudes[i] = i < 5 ? amplitudes[i] : 1;
  }
  ASSERT_TRUE(processor_.Process(&frame));
  EXPECT_FLOAT_EQ(frame.amplitudes[0], 0.25f);
  EXPECT_FLOAT_EQ(frame.amplitudes[2], 1.0f);  // 4 * 0.25
  // The edge is max(500 Hz, 1.05 * 500 Hz) = 525 Hz: 600 Hz and up unchanged.
  EXPECT_FLOAT_EQ(frame.amplitudes[5], 1.0f);
  // Between 300 Hz (0.25) and 525 Hz (1) the gain rises linearly: 400 Hz.
  EXPECT_NEAR(frame.amplitudes[3], 3 * (0.25f + 0.75f * 100 / 225), 1e-5);
  for (float p : frame.phases) {
    EXPECT_GE(p, -256);
    EXPECT_LE(p, 256);
  }
  for (float a : frame.aperiodicities) EXPECT_EQ(a, 0);
}

TEST_F(ProcessorTest, InsaneFrameIsRefused) {
  SpeechFrame<float> frame;
  frame.Initialize(16000, 0, {0.0f}, {}, 0);
  Logger::Instance().SetCallback([](LogLevel, const char*, const char*) {});
  EXPECT_FALSE(processor_.Process(&frame));
  Logger::Instance().SetCallback(nullptr);
  EXPECT_FALSE(frame.processed);
}

}  // namespace
}  // namespace vocoder
}  // namespace tavo
}  // namespace speech
