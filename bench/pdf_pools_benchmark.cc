// Density pools of a real voice's size (5 states, mel-cepstra of dimension
// 120, 3000 PDFs a state in every pool): loading each encoding, looking up
// densities, and training a 256-level quantizer table. Read the loads as
// ratios to the flexible load, the look-ups as ratios to the flexible
// look-up, and Lloyd-Max as a ratio to one nearest-level pass.

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/hmm/math/lloyd_max.h"
#include "speech/tavo/engine/hmm/pdf_pools/lossless_pdf_pool.h"
#include "speech/tavo/engine/hmm/pdf_pools/quantized_pdf_pool.h"
#include "speech/tavo/engine/hmm/pdf_pools/standard_pdf_pools.h"
#include "speech/tavo/engine/hmm/testing/voice_builder.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

// Discards every log message; Flexible installs it as the logger callback before building the
// pools, so neither building nor loading prints anything during the runs.
void Quiet(LogLevel, const char*, const char*) {}

const StandardPdfPools& Flexible() {
  // Builds the synthetic flexible pools once, on the first call, and shares them with every
  // benchmark and every encoding derived from them; the pointer is never deleted, so the pools
  // outlive all runs.
  static const StandardPdfPools* const pools = [] {
    Logger::Instance().SetCallback(&Quiet);
    SyntheticPoolShape shape;
    shape.num_states = 5;
    shape.duration_pdfs = 3000;
    shape.mcp_dimension = 120;
    shape.me_dimension = 15;
    shape.f0_streams = 3;
    shape.pdfs_per_state = 3000;
    auto* flexible = new StandardPdfPools;
    FillSyntheticPools(shape, flexible);
    return flexible;
  }();
  return *pools;
}

// The saved payload of an encoding, in memory.
template <typename Pools>
std::string Payload(const Pools& pools) {
  // The scratch file name includes the pools' address, so two pool objects alive at the same time
  // write to different files.
  const std::string path = "/tmp/tavo_pdf_pools_bench_" +
                           std::to_string(reinterpret_cast<uintptr_t>(&pools));
  {
    std::unique_ptr<SimpleFileResource> out(
        SimpleFileResource::Open(path, FileResource::kWrite));
    if (out != nullptr) pools.Save(out.get(), true);
  }
  std::string bytes;
  std::unique_ptr<SimpleFileResource> in(
      SimpleFileResource::Open(path, FileResource::kRead));
  if (in != nullptr) in->ReadToString(&bytes, -1);
  // The scratch file is removed once it has been read, so the payload lives on only in the
  // returned string.
  remove(path.c_str());
  return bytes;
}

// Caches one encoded payload per Pools type, made on the first call: the flexible type is saved as
// built, and any other type is first filled from the flexible pools by CompressPools. Encoding
// therefore never falls inside a timed loop.
template <typename Pools>
const std::string& EncodedPayload() {
  static const std::string* const bytes = [] {
    if constexpr (std::is_same_v<Pools, StandardPdfPools>) {
      return new std::string(Payload(Flexible()));
    } else {
      Pools pools;
      CompressPools(Flexible(), true, &pools);
      return new std::string(Payload(pools));
    }
  }();
  return *bytes;
}

// Loads from an in-memory resource: in place for the compact encodings,
// copied for the flexible one.
template <typename Pools>
void BM_LoadInMemory(benchmark::State& state) {
  const std::string& bytes = EncodedPayload<Pools>();
  for (auto _ : state) {
    // Each iteration makes a fresh resource over the same bytes, so every load starts at the
    // payload's beginning.
    MemoryFileResourceImpl<SimpleFileResource> file(bytes.data(), bytes.size());
    Pools pools;
    if (!pools.Load(&file, true, false)) state.SkipWithError("load failed");
    // Reading num_states keeps the load from being optimised away.
    benchmark::DoNotOptimize(pools.num_states);
  }
  // Throughput counts the whole payload once per iteration, so encodings with smaller payloads can
  // show a lower MB/s even when they load faster.
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK_TEMPLATE(BM_LoadInMemory, StandardPdfPools)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LoadInMemory, LosslessPdfPools)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LoadInMemory, QuantizedPdfPools<uint8_t>)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LoadInMemory, QuantizedPdfPools<uint16_t>)
    ->Unit(benchmark::kMillisecond);

// Loads a compact encoding by copying, from a stdio file.
template <typename Pools>
void BM_LoadCopied(benchmark::State& state) {
  // Both instantiations use this one fixed path and each removes the file when it ends.
  const std::string path = "/tmp/tavo_pdf_pools_bench_copy";
  {
    std::unique_ptr<SimpleFileResource> out(
        SimpleFileResource::Open(path, FileResource::kWrite));
    const std::string& bytes = EncodedPayload<Pools>();
    // The payload is written out unchanged, so the file holds exactly the bytes the in-memory load
    // reads.
    if (out != nullptr) out->write(bytes.data(), 1, bytes.size());
  }
  for (auto _ : state) {
    // Opening the file is inside the timed loop, so each iteration measures opening plus loading.
    std::unique_ptr<SimpleFileResource> in(
        SimpleFileResource::Open(path, FileResource::kRead));
    Pools pools;
    if (in == nullptr || !pools.Load(in.get(), true, false)) {
      state.SkipWithError("load failed");
    }
    benchmark::DoNotOptimize(pools.num_states);
  }
  remove(path.c_str());
}
BENCHMARK_TEMPLATE(BM_LoadCopied, StandardPdfPools)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LoadCopied, LosslessPdfPools)
    ->Unit(benchmark::kMillisecond);

// The pools are loaded once, before the loop, so only LookupPdf is timed.
template <typename Pools>
void BM_LookupPdf(benchmark::State& state) {
  const std::string& bytes = EncodedPayload<Pools>();
  MemoryFileResourceImpl<SimpleFileResource> file(bytes.data(), bytes.size());
  Pools pools;
  if (!pools.Load(&file, true, false)) {
    state.SkipWithError("load failed");
    return;
  }
  std::vector<OneDimPdf> out;
  unsigned int pdf = 0;
  for (auto _ : state) {
    // Stepping by 7919 spreads the look-ups over the 5 states and 3000 PDFs of the shape. For
    // example, pdf 7919 gives state 4 and index 1919, and pdf 15838 gives state 3 and index 838.
    // The counter is unsigned, so its wrap-around is defined.
    pools.mcp.LookupPdf(pdf % 5, static_cast<int>(pdf % 3000), &out);
    benchmark::DoNotOptimize(out.data());
    pdf += 7919;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_LookupPdf, StandardPdfPools);
BENCHMARK_TEMPLATE(BM_LookupPdf, LosslessPdfPools);
BENCHMARK_TEMPLATE(BM_LookupPdf, QuantizedPdfPools<uint8_t>);
BENCHMARK_TEMPLATE(BM_LookupPdf, QuantizedPdfPools<uint16_t>);

std::vector<float> QuantizerData() {
  // The fixed seed gives both quantizer benchmarks the same 10000 standard-normal samples.
  std::mt19937 random(7);
  std::normal_distribution<float> value(0.0f, 1.0f);
  std::vector<float> data(10000);
  for (float& x : data) x = value(random);
  return data;
}

// The reference: one pass of nearest-level assignments over the data.
void BM_NearestLevelPass(benchmark::State& state) {
  const std::vector<float> data = QuantizerData();
  // The first 256 samples serve as levels, so the reference pass searches as many levels as the
  // trained table has.
  const std::vector<float> levels(data.begin(), data.begin() + 256);
  for (auto _ : state) {
    unsigned int sum = 0;
    // Summing the returned indices keeps the pass from being optimised away.
    for (float x : data) sum += scalar_quant::NearestLevel(levels, x);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_NearestLevelPass)->Unit(benchmark::kMillisecond);

void BM_LloydMax256(benchmark::State& state) {
  const std::vector<float> data = QuantizerData();
  std::vector<float> codebook;
  for (auto _ : state) {
    // A full 256-level training runs from scratch in every iteration; the codebook vector is
    // reused across iterations.
    scalar_quant::lloyd_max(data, 256, 100, 1e-6f, &codebook, false);
    benchmark::DoNotOptimize(codebook.data());
  }
}
BENCHMARK(BM_LloydMax256)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
