// MD5 throughput (bytes per second) for buffers of several sizes, fed in the
// data-file loader's pieces of at most 1 MiB.

#include <algorithm>
#include <cstdint>
#include <string>

#include "benchmark/benchmark.h"
#include "digest/md5.h"

namespace {

void BM_Md5(benchmark::State& state) {
  const std::string data(static_cast<size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    MD5_CTX ctx;
    MD5_init(&ctx);
    for (size_t at = 0; at < data.size(); at += 1048576) {
      const size_t n = std::min<size_t>(1048576, data.size() - at);
      MD5_update(&ctx, data.data() + at, static_cast<uint32_t>(n));
    }
    benchmark::DoNotOptimize(MD5_final(&ctx));
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Md5)->Arg(64)->Arg(4096)->Arg(1 << 20)->Arg(10 << 20);

}  // namespace
