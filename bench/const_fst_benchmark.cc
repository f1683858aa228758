// Reading a constant FST of 10^6 arcs from an aligned file: read into memory
// (read mode "read") versus used in place in a mapping of the file ("map").
// Each iteration opens the file and reads the whole FST through the generic
// reader; the arrays are then walked once so that a mapping pays for its
// page faults too.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "benchmark/benchmark.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/const_fst.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/vector_fst.h"

namespace {

using nlp_fst::ArcIterator;
using nlp_fst::ConstFst;
using nlp_fst::Fst;
using nlp_fst::StdArc;

constexpr int kStates = 100000;
constexpr int kArcsPerState = 10;

// The benchmark's FST file, written once and removed at exit.
class FstFile {
 public:
  FstFile() {
    nlp_fst::VectorFst<StdArc> fst;
    for (int s = 0; s < kStates; ++s) fst.AddState();
    fst.SetStart(0);
    for (int s = 0; s < kStates; ++s) {
      for (int a = 0; a < kArcsPerState; ++a) {
        fst.AddArc(s, StdArc(a + 1, a + 1, 0.5F, (s * 7 + a) % kStates));
      }
    }
    fst.SetFinal(kStates - 1, 0.0F);
    char pattern[] = "/tmp/const_fst_benchmark_XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    path_ = pattern;
    std::ofstream out(path_, std::ios::binary);
    ConstFst<StdArc>(fst).Write(
        out, nlp_fst::FstWriteOptions(path_, true, true, true, true));
  }
  ~FstFile() { unlink(path_.c_str()); }

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

const FstFile& File() {
  static const FstFile* const file = new FstFile;
  return *file;
}

void ReadConstFst(benchmark::State& state, const char* mode) {
  const std::string& path = File().path();
  FLAGS_fst_read_mode = mode;
  int64_t bytes = 0;
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::unique_ptr<Fst<StdArc>> fst(
        Fst<StdArc>::Read(in, nlp_fst::FstReadOptions(path)));
    if (fst == nullptr) {
      state.SkipWithError("read failed");
      break;
    }
    int64_t sum = 0;
    for (int s = 0; s < kStates; ++s) {
      for (ArcIterator<Fst<StdArc>> aiter(*fst, s); !aiter.Done();
           aiter.Next()) {
        sum += aiter.Value().nextstate;
      }
    }
    benchmark::DoNotOptimize(sum);
    bytes = static_cast<int64_t>(in.tellg());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  FLAGS_fst_read_mode = "read";
}

void BM_ReadConstFst_Read(benchmark::State& state) {
  ReadConstFst(state, "read");
}
BENCHMARK(BM_ReadConstFst_Read)->Unit(benchmark::kMillisecond);

void BM_ReadConstFst_Map(benchmark::State& state) {
  ReadConstFst(state, "map");
}
BENCHMARK(BM_ReadConstFst_Map)->Unit(benchmark::kMillisecond);

}  // namespace
