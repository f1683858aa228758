// Runs vocoder_wav and checks the harmonic envelope of every WAV it writes
// against the closed-form response of the vowel.

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/hmm/dsp/test_vowel.h"
#include "speech/tavo/engine/hmm/dsp/vocoder_for_test.h"

namespace {

using speech::tavo::hmm::dsp::AllExcitationKinds;
using speech::tavo::hmm::dsp::ExcitationName;
using speech::tavo::hmm::dsp::MelCepstrumLogMagnitude;
using speech::tavo::hmm::dsp::RenderExcitation;
using speech::tavo::hmm::dsp::RenderOptions;
using speech::tavo::hmm::dsp::VowelMelCepstrum;

// The samples of a 16-bit mono WAV, empty when it cannot be read.
std::vector<int16_t> ReadWav(const std::string& path, int* rate) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)),
                          std::istreambuf_iterator<char>());
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return {};
  auto le32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1]))
               << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2]))
               << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]))
               << 24;
  };
  *rate = static_cast<int>(le32(24));
  const size_t count = std::min<size_t>(le32(40), bytes.size() - 44) / 2;
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i) {
    samples[i] = static_cast<int16_t>(
        static_cast<unsigned char>(bytes[44 + 2 * i]) |
        static_cast<unsigned char>(bytes[45 + 2 * i]) << 8);
  }
  return samples;
}

// Level in dB of harmonic k at F0 f0 of the Hann-windowed stretch x[from ..
// from + n - 1]: the windowed transform at k f0 exactly.
template <typename Sample>
double HarmonicDb(const std::vector<Sample>& x, size_t from, size_t n,
                  double f0, int k, int rate) {
  const double w = 2 * M_PI * k * f0 / rate;
  std::complex<double> sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * (i + 0.5) / n);
    sum += hann * x[from + i] * std::polar(1.0, -w * i);
  }
  return 20 * std::log10(std::abs(sum) + 1e-9);
}

// Whether the harmonic levels (harmonic k + 1 at index k) have a local peak
// within one harmonic of the formant.
bool HasPeakNear(const std::vector<double>& level, double f0, double formant) {
  for (size_t k = 1; k + 1 < level.size(); ++k) {
    if (level[k] >= level[k - 1] && level[k] >= level[k + 1] &&
        std::fabs((k + 1) * f0 - formant) <= f0) {
      return true;
    }
  }
  return false;
}

TEST(VocoderWavTest, HarmonicEnvelopeFollowsTheVowel) {
  const std::string dir = ::testing::TempDir() + "vocoder_wav_test";
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
  const std::string command = std::string(VOCODER_WAV_PATH) + " --out_dir '" +
                              dir + "' --beta 0 > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);

  const std::vector<float> vowel = VowelMelCepstrum(24, 0.42f, 16000, 0);
  std::vector<float> f0s(200);
  for (int f = 0; f < 200; ++f) f0s[f] = 100.0f + 40.0f * f / 199;
  const double formants[] = {700, 1220, 2600};
  for (auto kind : AllExcitationKinds()) {
    SCOPED_TRACE(ExcitationName(kind));
    int rate = 0;
    const std::vector<int16_t> x =
        ReadWav(dir + "/vowel_" + ExcitationName(kind) + ".wav", &rate);
    ASSERT_EQ(rate, 16000);
    ASSERT_EQ(x.size(), 16000u);
    // Four periods around the middle, where F0 is about 120 Hz.
    const double f0 = 100 + 40 * 100 / 199.0;
    const size_t n = static_cast<size_t>(4 * rate / f0);
    const size_t from = 8000 - n / 2;
    // The same excitation alone: the vocoder's gain per harmonic is the
    // difference of the two levels.
    const std::vector<float> excitation =
        RenderExcitation(kind, f0s, RenderOptions());
    ASSERT_EQ(excitation.size(), x.size());
    std::vector<double> level, gain, closed;
    for (int k = 1; k * f0 < rate / 2 - f0; ++k) {
      level.push_back(HarmonicDb(x, from, n, f0, k, rate));
      gain.push_back(level.back() -
                     HarmonicDb(excitation, from, n, f0, k, rate));
      closed.push_back(
          20 / std::log(10.0) *
          MelCepstrumLogMagnitude(vowel, 0.42, 2 * M_PI * k * f0 / rate));
    }
    double top = -1e9;
    for (double l : level) top = std::max(top, l);
    // The offset between gain and closed form is the 16-bit scale (c[0]).
    double offset = 0;
    int used = 0;
    for (size_t k = 0; k < level.size(); ++k) {
      if (level[k] > top - 30) {
        offset += gain[k] - closed[k];
        ++used;
      }
    }
    offset /= used;
    for (size_t k = 0; k < level.size(); ++k) {
      if (level[k] > top - 30) {
        EXPECT_NEAR(gain[k] - closed[k], offset, 0.5) << "harmonic " << k + 1;
      }
    }
    // A peak of the harmonic envelope within a harmonic of each formant.
    for (double formant : formants) {
      EXPECT_TRUE(HasPeakNear(level, f0, formant)) << formant;
    }
  }
}

// The pulse excitation through the line-spectral-pair and warped-lattice
// filters, and the harmonic vocoder: a peak of the harmonic envelope within a
// harmonic of each formant.
TEST(VocoderWavTest, OtherFiltersKeepTheFormants) {
  const std::string dir = ::testing::TempDir() + "vocoder_wav_filters";
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
  const std::string command = std::string(VOCODER_WAV_PATH) + " --out_dir '" +
                              dir + "' --beta 0 > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* name :
       {"lsp", "warped", "mirelo_mcep", "mirelo_mcep_band_ap"}) {
    SCOPED_TRACE(name);
    int rate = 0;
    const std::vector<int16_t> x =
        ReadWav(dir + "/vowel_" + name + ".wav", &rate);
    ASSERT_EQ(rate, 16000);
    // The harmonic vocoder keeps up to a period back for the next frames.
    ASSERT_GE(x.size(), 15600u);
    ASSERT_LE(x.size(), 16000u);
    const double f0 = 100 + 40 * 100 / 199.0;
    const size_t n = static_cast<size_t>(4 * rate / f0);
    std::vector<double> level;
    for (int k = 1; k * f0 < rate / 2 - f0; ++k) {
      level.push_back(HarmonicDb(x, 8000 - n / 2, n, f0, k, rate));
    }
    for (double formant : {700.0, 1220.0, 2600.0}) {
      EXPECT_TRUE(HasPeakNear(level, f0, formant)) << formant;
    }
  }
}

}  // namespace
