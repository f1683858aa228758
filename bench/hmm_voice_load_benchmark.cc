// Loading the synthetic HMM voice in three encodings: flexible parsed from
// memory, lossless and 8-bit used in place from memory. Read the lossless
// and 8-bit loads as ratios to the flexible one; the counters give the file
// size and the heap bytes the loaded voice keeps.

#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>

#include "benchmark/benchmark.h"
#include "file_bytes.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/hmm/synthesizer/encoded_hmm_voice.h"
#include "speech/tavo/engine/hmm/testing/test_hmm_voice.h"
#include "speech/tavo/engine/synthesizer/voice_info.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

void Quiet(LogLevel, const char*, const char*) {}

// What `write` puts into a scratch file named after `name`.
template <typename Write>
std::string Bytes(const std::string& name, Write write) {
  return FileBytes("/tmp/tavo_voice_load_bench_" + name, write);
}

const std::string& FlexibleBytes() {
  static const std::string* const bytes = [] {
    Logger::Instance().SetCallback(&Quiet);
    return new std::string(Bytes("flexible", [](FileResource* file) {
      WriteTestHmmVoice(TestHmmVoiceOptions(), file);
    }));
  }();
  return *bytes;
}

template <class Traits>
bool LoadFrom(const std::string& bytes, SpecializedHmmVoice<Traits>* voice) {
  MemoryFileResourceImpl<SimpleFileResource> file(bytes.data(), bytes.size());
  return VoiceInfo().Load(&file) != VoiceInfo::kUnknown &&
         voice->Load(&file, nullptr);
}

template <class Traits>
const std::string& EncodedBytes() {
  static const std::string* const bytes = [] {
    SpecializedHmmVoice<StandardHmmVoiceTraits> source;
    LoadFrom(FlexibleBytes(), &source);
    SpecializedHmmVoice<Traits> target;
    target.CompressFrom(source);
    return new std::string(
        Bytes("encoded", [&](FileResource* file) { target.Save(file); }));
  }();
  return *bytes;
}

template <class Traits>
const std::string& VoiceBytes() {
  if constexpr (std::is_same<Traits, StandardHmmVoiceTraits>::value) {
    return FlexibleBytes();
  } else {
    return EncodedBytes<Traits>();
  }
}

template <class Traits>
void BM_LoadVoice(benchmark::State& state) {
  const std::string& bytes = VoiceBytes<Traits>();
  size_t kept = 0;
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    auto voice = std::make_unique<SpecializedHmmVoice<Traits>>();
    if (!LoadFrom(bytes, voice.get())) {
      state.SkipWithError("load failed");
      return;
    }
    kept = mallinfo2().uordblks - before;
    benchmark::DoNotOptimize(voice.get());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
  state.counters["heap_bytes"] = static_cast<double>(kept);
}
BENCHMARK_TEMPLATE(BM_LoadVoice, StandardHmmVoiceTraits);
BENCHMARK_TEMPLATE(BM_LoadVoice, BinaryHmmVoiceTraits);
BENCHMARK_TEMPLATE(BM_LoadVoice, QuantizedHmmVoiceTraits<uint8_t>);

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

BENCHMARK_MAIN();
