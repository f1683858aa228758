// Parameter generation against references in the same run (items are
// frames, so the ratios of items per second compare the costs per frame):
//   - the streaming step GenerateOneFrame (M 40, static, delta and
//     delta-delta windows, delay 2) against the whole-utterance generation
//     of a 1000-frame utterance without GV;
//   - the whole-utterance Run of 1000 frames x 40 dimensions with GV (25
//     refinement steps at most) against the same without GV.

#include <cmath>
#include <vector>

#include "benchmark/benchmark.h"
#include "speech/tavo/engine/hmm/core/dynamic_window.h"
#include "speech/tavo/engine/hmm/core/gv_model.h"
#include "speech/tavo/engine/hmm/parameter_generator/ml_parameter_generator.h"
#include "speech/tavo/engine/hmm/parameter_generator/ml_parameter_stream.h"
#include "speech/tavo/engine/hmm/parameter_generator/rls_ml_parameter_stream.h"
#include "speech/tavo/engine/hmm/pdf_pools/one_dim_pdf.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

constexpr int kDims = 40;
constexpr int kFrames = 1000;

DynamicWindow StandardWindows() {
  DynamicWindow windows;
  windows.AddWindow({1.0f});
  windows.AddWindow({-0.5f, 0.0f, 0.5f});
  windows.AddWindow({1.0f, -2.0f, 1.0f});
  windows.UpdateExtents();
  return windows;
}

// Input value i of frame t: slow sines, precisions around 1.
OneDimPdf Input(int t, int i) {
  const float mean = i < kDims ? std::sin(0.05f * t + 0.1f * i) : 0.0f;
  return {mean, 1.0f + 0.01f * (i % 7)};
}

void BM_GenerateOneFrame(benchmark::State& state) {
  const DynamicWindow windows = StandardWindows();
  const int n = 3 * kDims;
  RlsMlParameterStream stream;
  stream.set_windows(&windows);
  stream.Initialize(n, kDims, 2, nullptr);
  std::vector<std::vector<OneDimPdf>> inputs(64, std::vector<OneDimPdf>(n));
  for (int t = 0; t < 64; ++t) {
    for (int i = 0; i < n; ++i) inputs[t][i] = Input(t, i);
  }
  RlsMlParameterGenerator generator;
  int t = 0;
  for (auto _ : state) {
    stream.UpdateInput(inputs[t++ & 63]);
    generator.GenerateOneFrame(&stream, false, false, nullptr);
    benchmark::DoNotOptimize(stream.output());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GenerateOneFrame);

void BM_Run(benchmark::State& state) {
  const bool use_gv = state.range(0) != 0;
  const DynamicWindow windows = StandardWindows();
  gv::Model gv;
  gv.dimension = kDims;
  gv.mean.assign(kDims, 0.8);
  gv.variance.assign(kDims, 0.05);
  MlParameterStream stream;
  stream.windows = &windows;
  stream.num_frames = kFrames;
  stream.static_dim = kDims;
  stream.dim = 3 * kDims;
  stream.band_width = 3;
  stream.gv_max_steps = 25;
  std::vector<float> buffer(stream.BufferFloats(true));
  stream.Initialize(buffer.data(), &gv);
  for (int t = 0; t < kFrames; ++t) {
    for (int i = 0; i < stream.dim; ++i) {
      const OneDimPdf pdf = Input(t, i);
      stream.means[t][i] = pdf.mean;
      stream.precisions[t][i] = pdf.variance;
    }
  }
  MlParameterGenerator generator;
  for (auto _ : state) {
    generator.Run(&stream, use_gv, true, nullptr);
    benchmark::DoNotOptimize(stream.output.data);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_Run)->Arg(0)->Arg(1);

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
