// Writes one second of a synthetic vowel (formants 700, 1220 and 2600 Hz, F0
// rising from 100 to 140 Hz) through each excitation generator and the MLSA
// vocoder, one 16-bit WAV per excitation: <out_dir>/vowel_<excitation>.wav;
// and the pulse excitation through the line-spectral-pair and warped-lattice
// filters: <out_dir>/vowel_lsp.wav and <out_dir>/vowel_warped.wav; and the
// harmonic vocoder: <out_dir>/vowel_mirelo_mcep.wav (aperiodicity cepstrum)
// and <out_dir>/vowel_mirelo_mcep_band_ap.wav (band aperiodicities).
//
//   vocoder_wav --out_dir DIR [--rate 16000] [--order 24] [--alpha 0.42]
//               [--beta 0]

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qx/wav_writer.h"
#include "speech/tavo/engine/hmm/dsp/ap_bands.h"
#include "speech/tavo/engine/hmm/dsp/test_vowel.h"
#include "speech/tavo/engine/hmm/dsp/vocoder_for_test.h"
#include "speech/tavo/engine/vocoder/mirelo_for_test.h"

namespace {

// Every bad or missing argument ends here, and main returns 2 so a usage error differs from a
// render or write failure, which returns 1.
int Usage() {
  std::fprintf(stderr,
               "usage: vocoder_wav --out_dir DIR [--rate HZ] [--order M] "
               "[--alpha A] [--beta B]\n");
  return 2;
}

// The vowel through the harmonic vocoder, clipped to 16 bits; empty when the
// vocoder does not run.
std::vector<int16_t> RenderHarmonicVowel(
    bool bands, const std::vector<float>& f0s,
    const speech::tavo::hmm::dsp::RenderOptions& options) {
  const float fs = static_cast<float>(options.sample_rate);
  const std::vector<float> mcep = speech::tavo::hmm::dsp::VowelMelCepstrum(
      options.order, options.alpha, fs, options.log_gain);
  // Aperiodicity 0.0015 everywhere: -40 dB per band, or its log as a
  // one-coefficient cepstrum.
  speech::tavo::dsp::me::ApBands layout(options.sample_rate);
  // A band layout that fails to initialise gives an empty result, which main reports as "does not
  // run" at this rate.
  if (bands && !layout.Init()) return {};
  const int num_bands = layout.num_bands();
  // With bands each of the num_bands entries holds -40 dB; without bands the vector has the one
  // log value.
  const std::vector<float> ap = bands ? std::vector<float>(num_bands, -40.0f)
                                      : std::vector<float>{std::log(0.0015f)};
  speech::tavo::vocoder::MireloDriverForTest driver(fs, options.frame_shift,
                                                    bands);
  const std::vector<float> x =
      speech::tavo::vocoder::RenderMirelo(&driver, mcep, ap, f0s);
  std::vector<int16_t> out(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    // Clamps to ±32767 before the cast; the cast then truncates toward zero, so 1234.9 becomes
    // 1234.
    const float v = std::fmax(-32767.0f, std::fmin(32767.0f, x[i]));
    out[i] = static_cast<int16_t>(v);
  }
  return out;
}

// Accepts only text that strtod consumes entirely: an empty string or trailing characters, as in
// "16k", fail.
bool ParseNumber(const char* text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text, &end);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  using speech::tavo::hmm::dsp::AllExcitationKinds;
  using speech::tavo::hmm::dsp::ExcitationKind;
  using speech::tavo::hmm::dsp::ExcitationName;
  using speech::tavo::hmm::dsp::FilterKind;
  using speech::tavo::hmm::dsp::RenderOptions;
  using speech::tavo::hmm::dsp::RenderVowel;

  std::string out_dir;
  double rate = 16000, order = 24, alpha = 0.42, beta = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Every flag takes a value, so a final flag with nothing after it is a usage error.
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    bool ok = true;
    if (arg == "--out_dir") {
      out_dir = value;
    } else if (arg == "--rate") {
      ok = ParseNumber(value, &rate);
    } else if (arg == "--order") {
      ok = ParseNumber(value, &order);
    } else if (arg == "--alpha") {
      ok = ParseNumber(value, &alpha);
    } else if (arg == "--beta") {
      ok = ParseNumber(value, &beta);
    } else {
      ok = false;
    }
    if (!ok) return Usage();
  }
  // The negated form also rejects NaN, which strtod accepts, because every comparison with NaN is
  // false. beta has no range check.
  if (out_dir.empty() || !(rate >= 1000 && rate <= 192000) ||
      !(order >= 1 && order <= 1000) || !(alpha > -1 && alpha < 1)) {
    return Usage();
  }

  RenderOptions options;
  // The cast truncates, so --rate 16000.7 runs at 16000 Hz.
  options.sample_rate = static_cast<int>(rate);
  // Integer division: 16000 Hz gives 80 samples and 22050 Hz gives 110, slightly under 5 ms.
  options.frame_shift = options.sample_rate / 200;  // 5 ms
  options.order = static_cast<int>(order);
  options.alpha = static_cast<float>(alpha);
  options.beta = static_cast<float>(beta);
  // Two hundred 5 ms frames make one second, 16000 samples at 16 kHz.
  const int frames = 200;
  std::vector<float> f0s(frames);
  // A linear ramp: frame 0 is 100 Hz, frame 199 is 140 Hz and frame 100 is about 120.1 Hz.
  for (int f = 0; f < frames; ++f) f0s[f] = 100.0f + 40.0f * f / (frames - 1);

  struct Job {
    ExcitationKind kind;
    FilterKind filter;
    std::string name;
    int harmonic = 0;  // excitation type 5 or 6: the harmonic vocoder
  };
  std::vector<Job> jobs;
  // One MLSA job per excitation kind; the filter and harmonic jobs follow, so the files are
  // written in this order.
  for (auto kind : AllExcitationKinds()) {
    jobs.push_back({kind, FilterKind::kMlsa, ExcitationName(kind)});
  }
  jobs.push_back({ExcitationKind::kPulses, FilterKind::kLsp, "lsp"});
  jobs.push_back(
      {ExcitationKind::kPulses, FilterKind::kWarpedLattice, "warped"});
  jobs.push_back(
      {ExcitationKind::kPulses, FilterKind::kMlsa, "mirelo_mcep", 5});
  jobs.push_back(
      {ExcitationKind::kPulses, FilterKind::kMlsa, "mirelo_mcep_band_ap", 6});

  int failures = 0;
  for (const Job& job : jobs) {
    const std::string path = out_dir + "/vowel_" + job.name + ".wav";
    // The harmonic path never reads options.filter; only RenderVowel sees it.
    options.filter = job.filter;
    const std::vector<int16_t> samples =
        job.harmonic != 0 ? RenderHarmonicVowel(job.harmonic == 6, f0s, options)
                          : RenderVowel(job.kind, f0s, options);
    // An empty render counts as a failure, but the remaining jobs still run.
    if (samples.empty()) {
      std::fprintf(stderr, "vocoder_wav: %s does not run at %d Hz\n",
                   job.name.c_str(), options.sample_rate);
      ++failures;
      continue;
    }
    qx::WavWriter wav;
    if (!wav.Open(path, options.sample_rate, 1) ||
        !wav.Write(samples.data(), samples.size()) || !wav.Close()) {
      std::fprintf(stderr, "vocoder_wav: could not write %s\n", path.c_str());
      ++failures;
      continue;
    }
    // Only the paths written are printed to stdout; errors go to stderr.
    std::printf("%s\n", path.c_str());
  }
  // Any single render or write failure makes the exit status 1.
  return failures == 0 ? 0 : 1;
}
