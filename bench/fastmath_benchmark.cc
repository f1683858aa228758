// The table-driven base-2 logarithm and exponential against the C library's.

#include <cmath>
#include <vector>

#include "benchmark/benchmark.h"
#include "util/math/fastmath.h"

namespace {

// The log accumulator's arguments: logarithms of 1 + something, exponents
// of minus a weight.
std::vector<double> LogInputs() {
  std::vector<double> v(4096);
  for (size_t i = 0; i < v.size(); ++i) v[i] = 1.0 + i * 0.000731;
  return v;
}

std::vector<double> ExpInputs() {
  std::vector<double> v(4096);
  for (size_t i = 0; i < v.size(); ++i) v[i] = -0.0123 * i;
  return v;
}

template <typename F>
void Run(benchmark::State& state, const std::vector<double>& inputs, F f) {
  // Independent results, so that the calls' throughput is measured rather
  // than the latency of a running sum.
  std::vector<double> out(inputs.size());
  for (auto _ : state) {
    for (size_t i = 0; i < inputs.size(); ++i) out[i] = f(inputs[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<int64_t>(inputs.size()));
}

void BM_FastLog2(benchmark::State& state) {
  Run(state, LogInputs(),
      [](double d) { return FastMathDInstance.FastLog2(d); });
}
BENCHMARK(BM_FastLog2);

void BM_StdLog2(benchmark::State& state) {
  Run(state, LogInputs(), [](double d) { return std::log2(d); });
}
BENCHMARK(BM_StdLog2);

void BM_FastExp2(benchmark::State& state) {
  Run(state, ExpInputs(),
      [](double d) { return FastMathDInstance.FastExp2(d); });
}
BENCHMARK(BM_FastExp2);

void BM_StdExp2(benchmark::State& state) {
  Run(state, ExpInputs(), [](double d) { return std::exp2(d); });
}
BENCHMARK(BM_StdExp2);

// The log-semiring sum term log(1 + e^-x) as the accumulator computes it.
void BM_FastLogPosExp(benchmark::State& state) {
  Run(state, ExpInputs(), [](double x) {
    return FastMathDInstance.FastLog2(
               1 + FastMathDInstance.FastExp2(x * FASTMATH_INV_LOG_2_D)) *
           FASTMATH_LOG_2_D;
  });
}
BENCHMARK(BM_FastLogPosExp);

void BM_StdLogPosExp(benchmark::State& state) {
  Run(state, ExpInputs(), [](double x) { return std::log1p(std::exp(x)); });
}
BENCHMARK(BM_StdLogPosExp);

}  // namespace
