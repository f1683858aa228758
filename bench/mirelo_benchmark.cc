// The harmonic (Mirelo) vocoder against references in the same run:
//   - DspEngine::SynthesizePeriod between two identical voiced frames of the
//     vowel at 16 kHz / 100 Hz and 44.1 kHz / 80 Hz, against a direct loop
//     summing A cos(phase) with std::cos over the same harmonics and samples,
//     in samples per second;
//   - MelFrequencyWarper::Initialize at 44.1 kHz against the same number of
//     warped frequencies computed with std::atan in one loop.

#include <cmath>
#include <vector>

#include "benchmark/benchmark.h"
#include "speech/tavo/engine/hmm/dsp/random.h"
#include "speech/tavo/engine/hmm/dsp/test_vowel.h"
#include "speech/tavo/engine/vocoder/dsp_engine.h"
#include "speech/tavo/engine/vocoder/harmonic_shaping.h"
#include "speech/tavo/engine/vocoder/harmonic_sampler.h"

namespace speech {
namespace tavo {
namespace vocoder {
namespace {

using Random = math::Random<float>;

// A sampled, processed voiced frame of the vowel at fs and f0.
struct Setup {
  Setup(float fs, float f0) {
    sampler.Initialize(fs, 640, 64);
    processor.Initialize(fs, static_cast<int>(fs / 200));
    engine.Initialize(0);
    frame.Initialize(fs, 0, hmm::dsp::VowelMelCepstrum(24, 0.42f, fs, 6),
                     {-6.5f}, f0);
    frame.voiced_duration = 1000000;
    sampler.Sample(&frame);
    processor.Process(&frame);
  }
  SpectralSamplerForMcep<float, Random> sampler;
  ProcessHarmonicSpectra<float, Random> processor;
  DspEngine<float, Random> engine;
  SpeechFrame<float> frame;
};

void BM_SynthesizePeriod(benchmark::State& state) {
  Setup setup(static_cast<float>(state.range(0)),
              static_cast<float>(state.range(1)));
  std::vector<float> wave;
  for (auto _ : state) {
    setup.engine.SynthesizePeriod(setup.frame.t0, setup.frame, setup.frame,
                                  &wave);
    benchmark::DoNotOptimize(wave.data());
  }
  state.SetItemsProcessed(state.iterations() * setup.frame.t0);
}
BENCHMARK(BM_SynthesizePeriod)->Args({16000, 100})->Args({44100, 80});

// The reference: the same harmonics summed directly with std::cos.
void BM_DirectCosineSum(benchmark::State& state) {
  Setup setup(static_cast<float>(state.range(0)),
              static_cast<float>(state.range(1)));
  const SpeechFrame<float>& f = setup.frame;
  const float step = static_cast<float>(2 * M_PI / 512);
  std::vector<float> wave(f.t0);
  for (auto _ : state) {
    for (int n = 1; n <= f.t0; ++n) {
      float sum = 0;
      for (int k = 0; k < f.num_sinusoids; ++k) {
        sum += f.amplitudes[k] *
               std::cos(step * (f.phases[k] + f.frequencies[k] * n));
      }
      wave[n - 1] = sum;
    }
    benchmark::DoNotOptimize(wave.data());
  }
  state.SetItemsProcessed(state.iterations() * f.t0);
}
BENCHMARK(BM_DirectCosineSum)->Args({16000, 100})->Args({44100, 80});

void BM_MelFrequencyWarperInitialize(benchmark::State& state) {
  for (auto _ : state) {
    MelFrequencyWarper<float> warper;
    warper.Initialize(44100);
    benchmark::DoNotOptimize(warper.warped_frequencies.data());
  }
}
BENCHMARK(BM_MelFrequencyWarperInitialize);

// The reference: as many warped frequencies in one plain loop.
void BM_WarpedFrequenciesDirect(benchmark::State& state) {
  const int rows = static_cast<int>(std::ceil(44100 / 25.0)) + 1;
  for (auto _ : state) {
    double sum = 0;
    for (int t = 1; t < rows; ++t) {
      const int n = static_cast<int>(22050.0f / (44100.0f / t));
      for (int j = 1; j <= n; ++j) {
        sum += hmm::dsp::WarpedFrequency(2 * M_PI * j / t, 0.46);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_WarpedFrequenciesDirect);

}  // namespace
}  // namespace vocoder
}  // namespace tavo
}  // namespace speech
