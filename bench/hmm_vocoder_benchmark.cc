// The HMM vocoder back end against references in the same run:
//   - the MLSA filter (FilterNextFrame at orders 24 and 39, alpha 0.42) against
//     a loop that only copies the excitation to 16-bit samples, in samples per
//     second;
//   - each excitation generator's frames (with and without the MLSA filter)
//     for one second of speech at 16 and 22.05 kHz: items are seconds of
//     audio, so items per second is the real-time factor.

#include <cmath>
#include <random>
#include <vector>

#include "benchmark/benchmark.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/dsp/core/dynamic_range_compression.h"
#include "speech/tavo/engine/hmm/dsp/mlsa_vocoder.h"
#include "speech/tavo/engine/hmm/dsp/test_vowel.h"
#include "speech/tavo/engine/hmm/dsp/vocoder_for_test.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace dsp {
namespace {

constexpr int kFrame = 80;

// The embedded pulse generator warns at the last frame of every utterance.
void DropMessage(LogLevel, const char*, const char*) {}
const bool kLoggerSilenced =
    (Logger::Instance().SetCallback(DropMessage), true);

std::vector<float> Excitation() {
  std::mt19937 engine(5);
  std::normal_distribution<float> gauss(0, 1);
  std::vector<float> x(kFrame);
  for (float& v : x) v = gauss(engine);
  return x;
}

// The reference: excitation scaled and truncated to 16 bits, no filter.
void BM_CopyToInt16(benchmark::State& state) {
  const std::vector<float> excitation = Excitation();
  std::vector<int16_t> out(kFrame);
  for (auto _ : state) {
    for (int j = 0; j < kFrame; ++j) {
      out[j] = ToInt16(excitation[j] * 1000.0f);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kFrame);
}
BENCHMARK(BM_CopyToInt16);

void BM_FilterNextFrame(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  SynthParams params;
  MlsaVocoder vocoder;
  vocoder.Initialize(params, m, 16000, kFrame, 0, true);
  const std::vector<float> vowel = VowelMelCepstrum(m, 0.42f, 16000, 5);
  std::vector<float> frame = vowel;
  vocoder.FilterFirstFrame(params, frame.data(), m);
  const std::vector<float> excitation = Excitation();
  std::vector<int16_t> out(kFrame);
  for (auto _ : state) {
    frame = vowel;
    vocoder.FilterNextFrame(params, frame.data(), m, out.data(),
                            excitation.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kFrame);
}
BENCHMARK(BM_FilterNextFrame)->Arg(24)->Arg(39);

std::vector<float> OneSecondOfF0() {
  std::vector<float> f0s(200);
  for (int f = 0; f < 200; ++f) f0s[f] = f % 50 < 40 ? 120.0f : 0.0f;
  return f0s;
}

// One second of frames of the excitation kind state.range(0) at the rate
// state.range(1), through the MLSA filter or not. Items are seconds of audio.
void RunExcitation(benchmark::State& state, bool through_mlsa) {
  const ExcitationKind kind = static_cast<ExcitationKind>(state.range(0));
  RenderOptions options;
  options.sample_rate = static_cast<int>(state.range(1));
  options.frame_shift = options.sample_rate / 200;
  const std::vector<float> f0s = OneSecondOfF0();
  for (auto _ : state) {
    if (through_mlsa) {
      benchmark::DoNotOptimize(RenderVowel(kind, f0s, options).data());
    } else {
      benchmark::DoNotOptimize(RenderExcitation(kind, f0s, options).data());
    }
  }
  state.SetLabel(ExcitationName(kind));
  state.SetItemsProcessed(state.iterations());
}

void BM_Excitation(benchmark::State& state) { RunExcitation(state, false); }
void BM_ExcitationThroughMlsa(benchmark::State& state) {
  RunExcitation(state, true);
}

void ExcitationArgs(benchmark::internal::Benchmark* b) {
  for (ExcitationKind kind : AllExcitationKinds()) {
    for (int rate : {16000, 22050}) {
      b->Args({static_cast<int>(kind), rate});
    }
  }
}
BENCHMARK(BM_Excitation)->Apply(ExcitationArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExcitationThroughMlsa)
    ->Apply(ExcitationArgs)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
