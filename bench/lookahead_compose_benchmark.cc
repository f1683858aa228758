// Compose of a 200-byte input with a ~20,000-word tokenizer grammar: the
// grammar as an input-label look-ahead FST with the automatic filter (the
// input relabeled to its reachability indices once, outside the timing)
// against the same grammar as a vector FST with the sequence filter. The
// counter "visited" is the number of composed states (all are expanded);
// read the times as a ratio to the vector/sequence run.
//
// The grammar is a trie of random lowercase words: each word's bytes lead
// from the start through the trie, its last byte outputs the word's number
// and returns to the start, so the grammar reads any word sequence.

#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "benchmark/benchmark.h"
#include "compose_run.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/arc_sort.h"
#include "nlp/fst/lib/compose.h"
#include "nlp/fst/lib/label_reachable.h"
#include "nlp/fst/lib/lookahead_fst.h"
#include "nlp/fst/lib/register.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

constexpr int kWords = 20000;
constexpr int kInputBytes = 200;

std::vector<std::string>& Words() {
  static auto* const words = [] {
    auto* result = new std::vector<std::string>;
    std::mt19937 random(11);
    while (static_cast<int>(result->size()) < kWords) {
      std::string word(3 + random() % 6, 'a');
      for (char& c : word) c = static_cast<char>('a' + random() % 26);
      result->push_back(word);
    }
    return result;
  }();
  return *words;
}

const VectorFst<StdArc>& Grammar() {
  static const VectorFst<StdArc>* const fst = [] {
    auto* result = new VectorFst<StdArc>;
    result->SetStart(result->AddState());
    result->SetFinal(0, 0.0F);
    std::map<std::pair<int, int>, int> trie;  // (state, byte) -> state
    std::mt19937 random(13);
    const std::vector<std::string>& words = Words();
    for (int w = 0; w < kWords; ++w) {
      const std::string& word = words[w];
      int s = 0;
      for (size_t i = 0; i + 1 < word.size(); ++i) {
        const int byte = static_cast<unsigned char>(word[i]);
        auto it = trie.find({s, byte});
        if (it == trie.end()) {
          const int next = result->AddState();
          result->AddArc(s, StdArc(byte, 0, 0.0F, next));
          it = trie.emplace(std::make_pair(s, byte), next).first;
        }
        s = it->second;
      }
      const int last = static_cast<unsigned char>(word.back());
      result->AddArc(
          s, StdArc(last, w + 1, static_cast<float>(random() % 16) / 8.0F, 0));
    }
    ArcSortMapper<StdArc, ILabelCompare<StdArc>> sorter(
        *result, ILabelCompare<StdArc>());
    StateMap(result, &sorter);
    return result;
  }();
  return *fst;
}

const Fst<StdArc>& LookAheadGrammar() {
  static const Fst<StdArc>* const fst =
      FstRegister<StdArc>::Singleton()
          ->LookupEntry(
              "compact_low_order_label_densifying_4424_shrunk_array_ilabel_"
              "lookahead")
          ->converter(Grammar());
  return *fst;
}

// Random words up to kInputBytes bytes, as a byte string acceptor.
const VectorFst<StdArc>& Input() {
  static const VectorFst<StdArc>* const fst = [] {
    auto* result = new VectorFst<StdArc>;
    result->SetStart(result->AddState());
    std::mt19937 random(17);
    int bytes = 0;
    while (true) {
      const std::string& word = Words()[random() % kWords];
      if (bytes + static_cast<int>(word.size()) > kInputBytes) break;
      for (const char c : word) {
        const int next = result->AddState();
        const int byte = static_cast<unsigned char>(c);
        result->AddArc(next - 1, StdArc(byte, byte, 0.0F, next));
      }
      bytes += static_cast<int>(word.size());
    }
    result->SetFinal(result->NumStates() - 1, 0.0F);
    return result;
  }();
  return *fst;
}

void BM_VectorSequence(benchmark::State& state) {
  bench::RunCompose(state, Input(), Grammar(), kComposeSequenceFilter);
}

void BM_LookAheadAuto(benchmark::State& state) {
  const Fst<StdArc>& grammar = LookAheadGrammar();
  using LaFst = StdILabelLookAheadFst<uint32_t, uint32_t>;
  VectorFst<StdArc> input = Input();
  LabelReachable(static_cast<const LaFst&>(grammar).GetAddOn()->First())
      .Relabel(&input, false);
  bench::RunCompose(state, input, grammar, kComposeAutoFilter);
}

BENCHMARK(BM_VectorSequence)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LookAheadAuto)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace nlp_fst

BENCHMARK_MAIN();
