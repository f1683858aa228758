// Every excitation through the MLSA vocoder with the test vowel.

#include <cmath>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/hmm/dsp/vocoder_for_test.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace dsp {
namespace {

// Normalised autocorrelation of x[from..] at lag.
double Autocorrelation(const std::vector<int16_t>& x, size_t from, int lag) {
  double xy = 0, xx = 0, yy = 0;
  for (size_t i = from; i + lag < x.size(); ++i) {
    xy += static_cast<double>(x[i]) * x[i + lag];
    xx += static_cast<double>(x[i]) * x[i];
    yy += static_cast<double>(x[i + lag]) * x[i + lag];
  }
  return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
}

struct Pitch {
  double f0;
  double strength;  // the autocorrelation peak
};

// The F0 between 60 and 400 Hz of the autocorrelation peak, refined by a
// parabola through the peak and its neighbours.
Pitch MeasurePitch(const std::vector<int16_t>& x, int fs) {
  const size_t from = x.size() / 5;
  const int lo = fs / 400, hi = fs / 60;
  std::vector<double> r(hi + 2);
  for (int lag = lo - 1; lag <= hi + 1; ++lag)
    r[lag] = Autocorrelation(x, from, lag);
  int best = lo;
  for (int lag = lo; lag <= hi; ++lag) {
    if (r[lag] > r[best]) best = lag;
  }
  // Against octave errors: the shortest lag whose local peak comes close to
  // the highest.
  for (int lag = lo; lag < best; ++lag) {
    if (r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1] &&
        r[lag] > 0.9 * r[best]) {
      best = lag;
      break;
    }
  }
  const double denom = r[best - 1] - 2 * r[best] + r[best + 1];
  const double shift =
      denom != 0 ? 0.5 * (r[best - 1] - r[best + 1]) / denom : 0;
  return {fs / (best + shift), r[best]};
}

struct Case {
  ExcitationKind kind;
  int fs;
};

std::string Name(const ::testing::TestParamInfo<Case>& info) {
  return std::string(ExcitationName(info.param.kind)) + "_" +
         std::to_string(info.param.fs);
}

class VocoderTest : public ::testing::TestWithParam<Case> {
 protected:
  RenderOptions Options(float ap_db) const {
    RenderOptions o;
    o.sample_rate = GetParam().fs;
    o.frame_shift = GetParam().fs / 200;
    o.ap_db = ap_db;
    return o;
  }
  std::vector<float> F0s(float f0) const {
    return std::vector<float>(200, f0);  // one second
  }
};

TEST_P(VocoderTest, MeasuredF0MatchesAndRepeats) {
  const std::vector<int16_t> a =
      RenderVowel(GetParam().kind, F0s(150), Options(-40));
  ASSERT_EQ(a.size(), 200u * (GetParam().fs / 200));
  const Pitch p = MeasurePitch(a, GetParam().fs);
  EXPECT_NEAR(p.f0, 150, 1.5);
  EXPECT_GT(p.strength, 0.5);
  const std::vector<int16_t> b =
      RenderVowel(GetParam().kind, F0s(150), Options(-40));
  EXPECT_EQ(a, b);
}

TEST_P(VocoderTest, FullAperiodicityIsNoiseLike) {
  // The pulse excitation has no bands; the FFT-based one reseeds its noise
  // burst at every pulse, so a steady F0 repeats the same burst.
  if (GetParam().kind == ExcitationKind::kPulses ||
      GetParam().kind == ExcitationKind::kApServer) {
    return;
  }
  const std::vector<int16_t> a =
      RenderVowel(GetParam().kind, F0s(150), Options(0));
  ASSERT_FALSE(a.empty());
  const Pitch voiced = MeasurePitch(
      RenderVowel(GetParam().kind, F0s(150), Options(-40)), GetParam().fs);
  const Pitch noisy = MeasurePitch(a, GetParam().fs);
  EXPECT_LT(noisy.strength, 0.5 * voiced.strength);
}

INSTANTIATE_TEST_SUITE_P(
    Excitations, VocoderTest,
    ::testing::Values(Case{ExcitationKind::kApServer, 16000},
                      Case{ExcitationKind::kApServer, 22050},
                      Case{ExcitationKind::kCosine, 16000},
                      Case{ExcitationKind::kCosine, 22050},
                      Case{ExcitationKind::kCosineRing, 16000},
                      Case{ExcitationKind::kEmbeddedPulses, 16000},
                      Case{ExcitationKind::kEmbeddedPulses, 22050},
                      Case{ExcitationKind::kPulses, 16000},
                      Case{ExcitationKind::kPulses, 22050}),
    Name);

}  // namespace
}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
