// The DSP toolbox's transforms and lattice filter against references in the
// same run: the natural-order split-radix FFT against a naive O(n^2) DFT and
// the classical radix-2 routine, the real 1024-point member against the
// complex dispatcher, the order-40 lattice against a plain copy.

#include <cmath>
#include <random>
#include <vector>

#include "benchmark/benchmark.h"
#include "speech/tavo/engine/dsp/core/artool.h"
#include "speech/tavo/engine/dsp/core/djbfft.h"
#include "speech/tavo/engine/dsp/core/fft.h"
#include "speech/tavo/engine/dsp/core/lattice_filter.h"

namespace speech {
namespace tavo {
namespace {

std::vector<float> Noise(size_t n) {
  std::mt19937 engine(17);
  std::uniform_real_distribution<float> uniform(-1, 1);
  std::vector<float> x(n);
  for (float& v : x) v = uniform(engine);
  return x;
}

complex_vector<float> Signal(unsigned n) {
  const std::vector<float> noise = Noise(2 * n);
  complex_vector<float> v(n);
  for (unsigned i = 0; i < 2 * n; ++i) v.floats()[i] = noise[i];
  return v;
}

// Every variant restores its input before each transform, so that repeated
// transforms do not overflow; the copy is the same for all.
void BM_SplitRadixFFT(benchmark::State& state) {
  // The input is generated once, outside the timed loop, and the work buffer is allocated once and
  // reused across iterations.
  const unsigned n = static_cast<unsigned>(state.range(0));
  const complex_vector<float> input = Signal(n);
  complex_vector<float> data(n), work(n);
  for (auto _ : state) {
    // Restoring the input is inside the timed loop, and every variant below does the same copy, so
    // its cost cancels when the times are compared.
    data = input;
    dsp::FFT(&data, &work, n);
    benchmark::DoNotOptimize(data.floats());
  }
  // Counts one transform per iteration, whatever n is.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SplitRadixFFT)->Arg(512)->Arg(1024)->Arg(2048)->Arg(8192);

void BM_ClassicalFFT(benchmark::State& state) {
  const unsigned n = static_cast<unsigned>(state.range(0));
  const complex_vector<float> input = Signal(n);
  complex_vector<float> data(n);
  for (auto _ : state) {
    data = input;
    // Transforms the floats of data in place, with no separate work buffer.
    dsp::fft_routine_classical(data.floats(), n, +1);
    benchmark::DoNotOptimize(data.floats());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClassicalFFT)->Arg(512)->Arg(1024)->Arg(2048)->Arg(8192);

void BM_NaiveDFT(benchmark::State& state) {
  const unsigned n = static_cast<unsigned>(state.range(0));
  const complex_vector<float> input = Signal(n);
  std::vector<float> cosines(n), sines(n);
  // The twiddle factors are tabulated before the timed loop, so the loop measures only the
  // multiply-adds.
  for (unsigned m = 0; m < n; ++m) {
    cosines[m] = static_cast<float>(std::cos(2 * M_PI * m / n));
    sines[m] = static_cast<float>(-std::sin(2 * M_PI * m / n));
  }
  complex_vector<float> data(n);
  for (auto _ : state) {
    for (unsigned k = 0; k < n; ++k) {
      float re = 0, im = 0;
      unsigned index = 0;
      for (unsigned j = 0; j < n; ++j) {
        re += input[j].re * cosines[index] - input[j].im * sines[index];
        im += input[j].re * sines[index] + input[j].im * cosines[index];
        // Keeps index equal to j*k mod n without multiplying. The mask works as a modulo only
        // because n is a power of two, as the one registered size is. For example, with n = 512
        // and index + k = 600, 600 & 511 gives 88, which is 600 mod 512.
        index = (index + k) & (n - 1);
      }
      data[k] = {re, im};
    }
    benchmark::DoNotOptimize(data.floats());
  }
  state.SetItemsProcessed(state.iterations());
}
// Only n = 512 is registered, because the cost grows with n squared.
BENCHMARK(BM_NaiveDFT)->Arg(512);

void BM_RealFFT1024(benchmark::State& state) {
  const std::vector<float> input = Noise(1024);
  std::vector<float> data(1024);
  for (auto _ : state) {
    data = input;
    // The transform size is a template argument, so this member handles exactly 1024 real values,
    // in place.
    dsp::djbfft::DJBFFT<float, 1024>::FFT(data.data());
    benchmark::DoNotOptimize(data.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RealFFT1024);

// Number of samples filtered or copied per iteration.
constexpr int kBlock = 4096;

void BM_LatticeOrder40(benchmark::State& state) {
  // Order 40 needs 41 autocorrelation lags and gives 40 reflection coefficients.
  std::vector<float> r(41), a(41), k_start(40), k_end(40);
  // Two decaying cosines with different decay and frequency give two distinct
  // reflection-coefficient sets, one passed as k_start and one as k_end.
  for (int j = 0; j <= 40; ++j) r[j] = std::pow(0.9f, j) * std::cos(0.3f * j);
  sigmod::LevinsonDurbin(40, r.data(), a.data(), k_start.data());
  for (int j = 0; j <= 40; ++j) r[j] = std::pow(0.8f, j) * std::cos(0.5f * j);
  sigmod::LevinsonDurbin(40, r.data(), a.data(), k_end.data());
  const std::vector<float> input = Noise(kBlock);
  // lattice_state is carried from one iteration to the next, never cleared.
  std::vector<float> data(kBlock), lattice_state;
  for (auto _ : state) {
    data = input;
    // Filters samples 0 through kBlock - 1 with data as both input and output.
    sigmod::AutoRegressiveVariableLatticeFilter(
        data, 0, kBlock - 1, 1.0f, 1.0f, k_start, k_end, &lattice_state, &data);
    benchmark::DoNotOptimize(data.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_LatticeOrder40);

void BM_CopyOnly(benchmark::State& state) {
  const std::vector<float> input = Noise(kBlock);
  std::vector<float> data(kBlock), out;
  for (auto _ : state) {
    data = input;
    // The reference does the same restore, then only copies the block into out, which is reused
    // across iterations.
    sigmod::Copy(data, &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_CopyOnly);

}  // namespace
}  // namespace tavo
}  // namespace speech
