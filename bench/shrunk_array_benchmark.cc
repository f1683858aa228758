// Shrunk arrays: nanoseconds per value for sequential and random Get on each
// encoding form, and the encoder's time for 10^6 values.

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "codec/shrunk_array.h"

namespace {

constexpr uint32_t kValues = 1000000;

// Inputs whose best encoding is each of the forms.
enum Form {
  kPlain,             // distinct values of one width
  kOneLexicon,        // few distinct wide values
  kProfiledDirect,    // singles of very different widths
  kProfiledLexicons,  // frequent values, singles and rare values
};

const char* FormName(int form) {
  static const char* const kNames[] = {"plain", "one_lexicon",
                                       "profiled_direct", "profiled_lexicons"};
  return kNames[form];
}

std::vector<uint32_t> MakeValues(int form) {
  std::mt19937 random(form);
  std::vector<uint32_t> values(kValues);
  for (uint32_t i = 0; i < kValues; ++i) {
    switch (form) {
      case kPlain:
        values[i] = 0x80000000u | (i * 2654435761u >> 1);
        break;
      case kOneLexicon:
        values[i] = 0x10000000u * (random() % 12) + 12345;
        break;
      case kProfiledDirect:
        values[i] = i % 4 == 0 ? 0x80000000u | i : (i * 7) % 200;
        break;
      default: {
        const uint32_t r = random();
        values[i] = r % 4 != 0 ? r % 7 : (r % 16 == 0 ? r : 1000 + r % 300);
        break;
      }
    }
  }
  return values;
}

struct Encoded {
  uint64_t header[2];
  std::vector<uint64_t> words;
};

const Encoded& EncodedForm(int form) {
  static Encoded* encoded[4] = {};
  if (encoded[form] == nullptr) {
    encoded[form] = new Encoded;
    const std::vector<uint32_t> values = MakeValues(form);
    ShrunkArray::Write(values.data(), kValues, 3, encoded[form]->header,
                       &encoded[form]->words);
  }
  return *encoded[form];
}

// Labels the run with the form, whether the encoder chose the profiled
// layout, and the bits per value; reports the time per value.
void Report(benchmark::State& state, int form) {
  const Encoded& e = EncodedForm(form);
  state.SetLabel(std::string(FormName(form)) +
                 (e.header[1] >> 63 ? " (profiled), " : " (unprofiled), ") +
                 std::to_string(e.words.size() * 64.0 / kValues).substr(0, 5) +
                 " bits/value");
  // Seconds per value, printed with an SI prefix ("3.1n": 3.1 ns).
  state.counters["time_per_value"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kValues,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ShrunkArraySequentialGet(benchmark::State& state) {
  const int form = state.range(0);
  const Encoded& e = EncodedForm(form);
  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  reader->Bind(e.words.data(), e.header);
  for (auto _ : state) {
    uint64_t sum = 0;
    for (uint32_t i = 0; i < kValues; ++i) sum += reader->Get(i);
    benchmark::DoNotOptimize(sum);
  }
  Report(state, form);
}
BENCHMARK(BM_ShrunkArraySequentialGet)->DenseRange(0, 3);

// Reads every index of a fixed random order, through Get or SharedGet.
template <bool kShared>
void RandomGet(benchmark::State& state) {
  const int form = state.range(0);
  const Encoded& e = EncodedForm(form);
  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  reader->Bind(e.words.data(), e.header);
  std::vector<uint32_t> order(kValues);
  std::mt19937 random(1);
  for (uint32_t& i : order) i = random() % kValues;
  for (auto _ : state) {
    uint64_t sum = 0;
    for (uint32_t i : order) {
      sum += kShared ? reader->SharedGet(i) : reader->Get(i);
    }
    benchmark::DoNotOptimize(sum);
  }
  Report(state, form);
}

void BM_ShrunkArrayRandomGet(benchmark::State& state) {
  RandomGet<false>(state);
}
BENCHMARK(BM_ShrunkArrayRandomGet)->DenseRange(0, 3);

void BM_ShrunkArrayRandomSharedGet(benchmark::State& state) {
  RandomGet<true>(state);
}
BENCHMARK(BM_ShrunkArrayRandomSharedGet)->DenseRange(0, 3);

void BM_ShrunkArrayWrite(benchmark::State& state) {
  const int form = state.range(0);
  const std::vector<uint32_t> values = MakeValues(form);
  for (auto _ : state) {
    uint64_t header[2];
    std::vector<uint64_t> words;
    ShrunkArray::Write(values.data(), kValues, 3, header, &words);
    benchmark::DoNotOptimize(words.data());
  }
  Report(state, form);
}
BENCHMARK(BM_ShrunkArrayWrite)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
