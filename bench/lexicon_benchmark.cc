// Look-ups, load time and resident size of a generated 100000-word voice
// lexicon in its three ways of use: the compressed form mapped in place
// (what the engine does), the compressed form copied from a stdio file, and
// the combined form (the reference). A look-up is WordIdsFromSpelling of a
// spelling and PronAsVector of each of its word ids.
//
// Memory, measured over one load and one pass of look-ups over every
// spelling: "heap_kb" is the growth of the heap in use, "resident_kb" that
// of the process's resident set (which also counts the mapped pages read,
// but not heap memory reused from earlier runs).

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/mmap_file_resource.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_loader.h"
#include "speech/tavo/engine/phonology/lexicon/marisa_lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/marisa_lexicon_builder.h"

namespace speech {
namespace tavo {
namespace {

constexpr int kNumWords = 100000;

class Random {
 public:
  uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  int Below(int n) { return static_cast<int>(Next() % n); }

 private:
  uint64_t state_ = 88172645463325252u;
};

// The generated lexicon, written once in both forms.
struct Files {
  std::string combined_path =
      "/tmp/tavo_lexicon_bench_c_" + std::to_string(getpid());
  std::string compressed_path =
      "/tmp/tavo_lexicon_bench_m_" + std::to_string(getpid());
  std::vector<std::string> spellings;
  bool ok = false;

  Files() {
    static const char* const kPhones[] = {
        "aa", "ae", "ah", "ao", "aw", "ax", "ay", "b",  "ch", "d",
        "dh", "eh", "er", "ey", "f",  "g",  "hh", "ih", "iy", "jh",
        "k",  "l",  "m",  "n",  "ng", "ow", "oy", "p",  "r",  "s",
        "sh", "t",  "th", "uh", "uw", "v",  "w",  "y",  "z",  "zh"};
    Random random;
    LexiconProto proto;
    proto.set_header("header: \"CombinedLexicon\"");
    for (int i = 0; i < kNumWords; ++i) {
      LexiconProto::Entry* entry = proto.add_w();
      entry->set_id("w" + std::to_string(i));
      entry->set_c("");
      const int variants =
          1 + (random.Below(10) == 0) + (random.Below(30) == 0);
      for (int v = 0; v < variants; ++v) {
        std::string pron;
        const int length = 3 + random.Below(6);
        for (int p = 0; p < length; ++p) {
          if (p > 0) pron += ' ';
          pron += kPhones[random.Below(40)];
        }
        LexiconProto::Pronunciation* p = entry->add_p();
        p->set_id("en-us." + std::to_string(v));
        p->set_v(pron);
      }
      // One word in twenty shares the spelling of an earlier one.
      std::string spelling;
      if (i > 0 && random.Below(20) == 0) {
        spelling = spellings[random.Below(static_cast<int>(spellings.size()))];
      } else {
        const int length = 3 + random.Below(9);
        for (int c = 0; c < length; ++c) {
          spelling += static_cast<char>('a' + random.Below(26));
        }
        spellings.push_back(spelling);
      }
      LexiconProto::Spelling* s = entry->add_s();
      s->set_id("0");
      s->set_v(spelling);
    }
    const std::string binary = proto.SerializeAsString();
    MemoryFileResourceImpl<SimpleFileResource> memory(binary.data(),
                                                      binary.size());
    CombinedLexicon combined;
    if (!combined.Load(&memory, false)) return;
    spellings = combined.AllSpellings();
    MarisaLexicon compressed;
    if (!MarisaLexiconBuilder::Build(combined, MarisaLexiconBuilder::Options(),
                                     &compressed)) {
      return;
    }
    std::unique_ptr<SimpleFileResource> c(
        SimpleFileResource::Open(combined_path, FileResource::kWrite));
    std::unique_ptr<SimpleFileResource> m(
        SimpleFileResource::Open(compressed_path, FileResource::kWrite));
    ok = c != nullptr && m != nullptr &&
         c->write(binary.data(), 1, binary.size()) ==
             static_cast<int64_t>(binary.size()) &&
         compressed.Save(m.get());
  }
  ~Files() {
    remove(combined_path.c_str());
    remove(compressed_path.c_str());
  }
};

// Keeps the per-load Info lines out of the results; warnings and errors
// still show.
void QuietLog(LogLevel level, const char*, const char* message) {
  if (level >= Warn) fprintf(stderr, "%s\n", message);
}

const Files& GetFiles() {
  Logger::Instance().SetCallback(&QuietLog);
  static const Files files;
  return files;
}

enum Form { kCompressedMapped, kCompressedCopied, kCombined };

// A loaded lexicon with the resource it may use in place.
struct Loaded {
  std::unique_ptr<FileResource> resource;
  std::unique_ptr<Lexicon> lexicon;
};

Loaded Load(Form form) {
  const Files& files = GetFiles();
  Loaded loaded;
  if (form == kCompressedCopied) {
    loaded.resource.reset(
        SimpleFileResource::Open(files.compressed_path, FileResource::kRead));
    if (loaded.resource == nullptr ||
        ReadLexiconHeader(loaded.resource.get()) !=
            Lexicon::kCompressedSpellingsMarisa) {
      return loaded;
    }
    std::unique_ptr<Lexicon> lexicon(new MarisaLexicon);
    if (lexicon->Load(loaded.resource.get(), false)) {
      loaded.lexicon = std::move(lexicon);
    }
    return loaded;
  }
  loaded.resource.reset(MmapFileResource::Open(
      form == kCombined ? files.combined_path : files.compressed_path,
      FileResource::kRead));
  if (loaded.resource != nullptr) {
    loaded.lexicon.reset(LexiconLoader::Load(loaded.resource.get()));
  }
  return loaded;
}

size_t LookUp(const Lexicon& lexicon, const std::string& spelling) {
  size_t phones = 0;
  for (const std::string& id : lexicon.WordIdsFromSpelling(spelling)) {
    phones += lexicon.PronAsVector(id, 0).size();
  }
  return phones;
}

long ResidentKb() {
  long pages = 0, resident = 0;
  FILE* statm = fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  if (fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
  fclose(statm);
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double HeapKb() { return mallinfo2().uordblks / 1024.0; }

void BM_LookUp(benchmark::State& state) {
  const Files& files = GetFiles();
  if (!files.ok) {
    state.SkipWithError("could not build the lexicon files");
    return;
  }
  const long before = ResidentKb();
  const double heap_before = HeapKb();
  Loaded loaded = Load(static_cast<Form>(state.range(0)));
  if (loaded.lexicon == nullptr) {
    state.SkipWithError("could not load the lexicon");
    return;
  }
  size_t total = 0;
  for (const std::string& spelling : files.spellings) {
    total += LookUp(*loaded.lexicon, spelling);
  }
  state.counters["resident_kb"] = static_cast<double>(ResidentKb() - before);
  state.counters["heap_kb"] = HeapKb() - heap_before;
  benchmark::DoNotOptimize(total);
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LookUp(*loaded.lexicon, files.spellings[next]));
    next += 7919;
    if (next >= files.spellings.size()) next -= files.spellings.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookUp)
    ->ArgName("form")
    ->Arg(kCompressedMapped)
    ->Arg(kCompressedCopied)
    ->Arg(kCombined);

void BM_Load(benchmark::State& state) {
  if (!GetFiles().ok) {
    state.SkipWithError("could not build the lexicon files");
    return;
  }
  for (auto _ : state) {
    Loaded loaded = Load(static_cast<Form>(state.range(0)));
    if (loaded.lexicon == nullptr) {
      state.SkipWithError("could not load the lexicon");
      return;
    }
    benchmark::DoNotOptimize(loaded.lexicon.get());
  }
}
BENCHMARK(BM_Load)
    ->ArgName("form")
    ->Arg(kCompressedMapped)
    ->Arg(kCompressedCopied)
    ->Arg(kCombined)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavo
}  // namespace speech
