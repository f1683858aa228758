// The synthesis filters of the HMM vocoder side by side at cepstral order 24,
// 16 kHz, one 80-sample frame of noise per iteration (samples per second):
// the MLSA filter (the reference), the line-spectral-pair cascade (stage 1,
// fixed-point conversion) and the warped lattice (order 40, 256-point
// conversion), each including its per-frame coefficient conversion; the
// postfilters are off (mel-cepstral beta 0, LSP beta 1).

#include <random>
#include <vector>

#include "benchmark/benchmark.h"
#include "speech/tavo/engine/hmm/dsp/mlsa_vocoder.h"
#include "speech/tavo/engine/hmm/dsp/test_vowel.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace dsp {
namespace {

constexpr int kFrame = 80;
constexpr int kOrder = 24;

enum Mode { kMlsa = 0, kLsp = 1, kWarped = 2 };

void BM_FilterMode(benchmark::State& state) {
  const Mode mode = static_cast<Mode>(state.range(0));
  SynthParams params;
  unsigned stage = 0;
  std::vector<float> vowel;
  if (mode == kLsp) {
    stage = 1;
    params.gamma = -1;
    params.postfilter_coef = 1;
    vowel = VowelLspFrame(kOrder, 0.42f, 16000, 5);
  } else {
    params.mcep_wlf = mode == kWarped;
    params.postfilter_coef = 0;
    vowel = VowelMelCepstrum(kOrder, 0.42f, 16000, 5);
  }
  MlsaVocoder vocoder;
  vocoder.Initialize(params, kOrder, 16000, kFrame, stage, true);
  std::vector<float> frame = vowel;
  vocoder.FilterFirstFrame(params, frame.data(), kOrder);
  std::mt19937 engine(5);
  std::normal_distribution<float> gauss(0, 1);
  std::vector<float> excitation(kFrame);
  for (float& v : excitation) v = gauss(engine);
  std::vector<int16_t> out(kFrame);
  for (auto _ : state) {
    frame = vowel;
    vocoder.FilterNextFrame(params, frame.data(), kOrder, out.data(),
                            excitation.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kFrame);
}
BENCHMARK(BM_FilterMode)->Arg(kMlsa)->Arg(kLsp)->Arg(kWarped);

}  // namespace
}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
