#include "speech/tavo/engine/hmm/dsp/me_ap_excitation.h"

#include <cmath>
#include <limits>
#include <vector>

#include "gtest/gtest.h"

namespace speech {
namespace tavo {
namespace dsp {
namespace me {
namespace {

TEST(DspApFFTSizeTest, PerRate) {
  EXPECT_EQ(DspApFFTSize(16000), 512);
  EXPECT_EQ(DspApFFTSize(22050), 2048);
  EXPECT_EQ(DspApFFTSize(44100), 2048);
  EXPECT_EQ(DspApFFTSize(8000), 0);
  EXPECT_EQ(DspApFFTSize(48000), 0);
}

TEST(MeApExcitationTest, InitRefusesRatesWithoutAnFftSize) {
  for (uint32_t fs : {8000u, 11025u, 48000u}) {
    MeApExcitation me(fs);
    EXPECT_FALSE(me.Init(false)) << fs;
    std::vector<float> f0s(3, 100.0f), ap(15, -40.0f);
    std::vector<float> out(80, 7.0f);
    me.GenerateFirstFrame(f0s, hmm::MatrixProxy<float>(ap.data(), 5, 3), 80, 3,
                          out.data());
    EXPECT_EQ(out, std::vector<float>(80, 0.0f));
  }
}

class MeApFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(me_.Init(false)); }

  // Frames 0 ... count - 1 of an utterance, as the drivers call them.
  std::vector<float> Run(const std::vector<float>& f0s, float ap_db,
                         int shift = 80, bool quiet = false) {
    ap_.assign(f0s.size() * 5, ap_db);
    hmm::MatrixProxy<float> ap(ap_.data(), 5, f0s.size());
    const int frames = static_cast<int>(f0s.size());
    std::vector<float> out(f0s.size() * shift);
    me_.GenerateFirstFrame(f0s, ap, shift, frames, out.data());
    for (int f = 1; f < frames; ++f) {
      me_.GenerateFrame(f0s, ap, shift, frames, f, out.data() + f * shift,
                        quiet);
    }
    return out;
  }

  MeApExcitation me_{16000};
  std::vector<float> ap_;
};

TEST_F(MeApFixture, UnvoicedFirstFrameHasNoiseInItsFirstMillisecond) {
  const std::vector<float> out = Run(std::vector<float>(1, 0.0f), -40);
  for (int k = 0; k < 16; ++k) EXPECT_NE(out[k], 0) << k;
  for (int k = 16; k < 80; ++k) EXPECT_EQ(out[k], 0) << k;
}

TEST_F(MeApFixture, VoicedPulsesAtThePitchPeriod) {
  const std::vector<float> f0s(100, 100.0f);
  const std::vector<float> out = Run(f0s, -40);
  // The largest magnitude of each 160-sample period recurs every 160 samples.
  std::vector<int> peaks;
  for (int start = 800; start + 160 <= 7200; start += 160) {
    int best = start;
    for (int i = start; i < start + 160; ++i) {
      if (std::fabs(out[i]) > std::fabs(out[best])) best = i;
    }
    peaks.push_back(best - start);
  }
  for (size_t i = 1; i < peaks.size(); ++i) EXPECT_EQ(peaks[i], peaks[0]);
}

// After unvoiced frames the first pulse lands at the start of the first
// voiced frame (frame starts step by (first capped sample + F) / F = 79
// samples here); the calls with indices 0 and 1 both deliver positions 0 ...
// S - 1, so position p is output sample p + S.
TEST_F(MeApFixture, VoicedStretchStartsAtItsFirstFrame) {
  std::vector<float> f0s(40, 100.0f);
  for (int i = 0; i < 10; ++i) f0s[i] = 0;
  const std::vector<float> out = Run(f0s, -40);
  int peak = 0;
  for (int i = 0; i < 950; ++i) {
    if (std::fabs(out[i]) > std::fabs(out[peak])) peak = i;
  }
  EXPECT_NEAR(peak, 790 + 80, 3);
}

// The pitch clock ticks through unvoiced frames and each tick draws the same
// noise burst; the unvoiced noise must not restart with it.
TEST_F(MeApFixture, UnvoicedNoiseDoesNotRepeat) {
  const std::vector<float> out = Run(std::vector<float>(40, 0.0f), -40);
  int same = 0;
  for (size_t i = 160; i + 80 < out.size(); ++i) same += out[i] == out[i + 80];
  EXPECT_LT(same, 10);
  double power = 0;
  for (size_t i = 160; i < out.size(); ++i) power += out[i] * out[i];
  EXPECT_NEAR(power / (out.size() - 160), 2.0, 0.3);
}

TEST_F(MeApFixture, SameUtteranceTwiceIsIdentical) {
  std::vector<float> f0s(60, 120.0f);
  for (int i = 20; i < 30; ++i) f0s[i] = 0;
  const std::vector<float> a = Run(f0s, -20);
  const std::vector<float> b = Run(f0s, -20);
  EXPECT_EQ(a, b);
}

TEST_F(MeApFixture, QuietFramesHaveNoPulsesAndFaintNoise) {
  std::vector<float> f0s(40, 0.0f);
  const std::vector<float> loud = Run(f0s, -40, 80, false);
  const std::vector<float> quiet = Run(f0s, -40, 80, true);
  double loud_power = 0, quiet_power = 0;
  for (size_t i = 160; i < loud.size(); ++i) {
    loud_power += loud[i] * loud[i];
    quiet_power += quiet[i] * quiet[i];
  }
  EXPECT_GT(loud_power, 0);
  EXPECT_NEAR(quiet_power / loud_power, 0.001 / 2.0, 0.0005);
}

TEST_F(MeApFixture, BadCallsWriteZeros) {
  const std::vector<float> f0s(10, 100.0f);
  ap_.assign(50, -40.0f);
  std::vector<float> out(300, 7.0f);
  // Frame shift above N/2.
  me_.GenerateFirstFrame(f0s, hmm::MatrixProxy<float>(ap_.data(), 5, 10), 257,
                         10, out.data());
  EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 257),
            std::vector<float>(257, 0.0f));
  // Too few rows, too short rows, too few F0 values.
  out.assign(80, 7.0f);
  me_.GenerateFirstFrame(f0s, hmm::MatrixProxy<float>(ap_.data(), 5, 9), 80, 10,
                         out.data());
  EXPECT_EQ(out, std::vector<float>(80, 0.0f));
  out.assign(80, 7.0f);
  me_.GenerateFirstFrame(f0s, hmm::MatrixProxy<float>(ap_.data(), 4, 10), 80,
                         10, out.data());
  EXPECT_EQ(out, std::vector<float>(80, 0.0f));
  out.assign(80, 7.0f);
  me_.GenerateFirstFrame({}, hmm::MatrixProxy<float>(ap_.data(), 5, 10), 80, 10,
                         out.data());
  EXPECT_EQ(out, std::vector<float>(80, 0.0f));
  // A later frame without a first frame.
  MeApExcitation fresh(16000);
  ASSERT_TRUE(fresh.Init(false));
  out.assign(80, 7.0f);
  fresh.GenerateFrame(f0s, hmm::MatrixProxy<float>(ap_.data(), 5, 10), 80, 10,
                      1, out.data(), false);
  EXPECT_EQ(out, std::vector<float>(80, 0.0f));
}

TEST_F(MeApFixture, BadF0AndApValuesStayFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> f0s = {100, nan, inf, -50, 1e30f, 1e-30f, 100, 100};
  for (float ap_db : {-40.0f, nan, inf}) {
    for (float v : Run(f0s, ap_db)) ASSERT_TRUE(std::isfinite(v));
  }
}

TEST_F(MeApFixture, FramesPastTheEndAreSilent) {
  const std::vector<float> f0s(5, 100.0f);
  ap_.assign(25, -40.0f);
  hmm::MatrixProxy<float> ap(ap_.data(), 5, 5);
  std::vector<float> out(80);
  me_.GenerateFirstFrame(f0s, ap, 80, 5, out.data());
  for (unsigned f = 1; f < 40; ++f) {
    me_.GenerateFrame(f0s, ap, 80, 5, f, out.data(), false);
  }
  for (float v : out) EXPECT_EQ(v, 0);
}

}  // namespace
}  // namespace me
}  // namespace dsp
}  // namespace tavo
}  // namespace speech
