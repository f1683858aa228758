// Decision-tree look-ups: the wildcard matcher against a full
// dynamic-programming table, and FindPdfId of compact trees against the
// regular trees they were compiled from (1,000 questions, 300-character
// labels). Compare the times of the pairs, not the times themselves.
#include <random>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree_registry.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_io.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_registry.h"
#include "speech/tavo/engine/hmm/decision_trees/string_pattern_matcher.h"
#include "strings/stringprintf.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

// kQuestions is the number of QS lines in the generated tree text. kLabelLength is the exact
// length of every label after truncation.
constexpr int kQuestions = 1000;
constexpr int kLabelLength = 300;

// A label of fields "/<code>:<value>:" after a triphone, about 300 bytes.
std::string MakeLabel(std::mt19937* random) {
  // The triphone takes three values from 0 to 39. Fields such as "/f0:5:" (six bytes) are appended
  // until the label reaches 300 bytes, then it is cut to exactly 300, so the last field may end
  // mid-way.
  std::string label = StringPrintf("^p%u-p%u+p%u=", (*random)() % 40,
                                   (*random)() % 40, (*random)() % 40);
  for (int field = 0; label.size() < kLabelLength; ++field) {
    label += StringPrintf("/f%d:%u:", field, (*random)() % 10);
  }
  return label.substr(0, kLabelLength);
}

// 64 labels from fixed seed 3, the same set on every call. The benchmarks cycle through them with
// i % 64.
std::vector<std::string> Labels() {
  std::mt19937 random(3);
  std::vector<std::string> labels;
  for (int i = 0; i < 64; ++i) labels.push_back(MakeLabel(&random));
  return labels;
}

// Wildcard match by table: '*' matches any run, including an empty one, and '?' matches one
// character. previous[j] is true when the pattern so far matches the first j characters of text.
// Two rows of n+1 are kept, so memory grows with the text and time with the pattern length times
// the text length.
bool TableMatch(const std::string& text, const std::string& pattern) {
  const size_t n = text.size();
  std::vector<char> previous(n + 1, 0);
  std::vector<char> current(n + 1, 0);
  previous[0] = 1;
  for (char p : pattern) {
    // The empty text prefix stays matched only while every pattern character so far is '*'.
    current[0] = p == '*' && previous[0];
    for (size_t j = 1; j <= n; ++j) {
      // A '*' either takes nothing more (previous[j]) or takes one more character (current[j-1]).
      // Any other character needs the row above, one character back, and a literal or '?' match.
      current[j] = p == '*'
                       ? (previous[j] || current[j - 1])
                       : (previous[j - 1] && (p == '?' || p == text[j - 1]));
    }
    // After the swap, previous holds the row for the pattern read so far. It is the answer once
    // the pattern is exhausted.
    previous.swap(current);
  }
  return previous[n] != 0;
}

// Three patterns, chosen by the DenseRange(0, 2) argument of both match benchmarks.
const char* const kPatterns[] = {"*/f12:3:*", "*-p7+*", "^p1?-*/f3:*:*"};

void BM_MatchOurs(benchmark::State& state) {
  const std::vector<std::string> labels = Labels();
  const char* pattern = kPatterns[state.range(0)];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(StringPatternMatcher::Match(
        labels[i++ % labels.size()].c_str(), pattern));
  }
}
BENCHMARK(BM_MatchOurs)->DenseRange(0, 2);

void BM_MatchTableReference(benchmark::State& state) {
  const std::vector<std::string> labels = Labels();
  const std::string pattern = kPatterns[state.range(0)];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TableMatch(labels[i++ % labels.size()], pattern));
  }
}
BENCHMARK(BM_MatchTableReference)->DenseRange(0, 2);

// One stream of five trees over 1,000 questions, each tree a random
// binary tree of about 200 nodes.
struct Trees {
  RegularDecisionTreeRegistry regular;
  CompactDecisionTreeRegistry compact;
  Trees() {
    std::mt19937 random(11);
    std::string body;
    // Each question has two patterns: a field value after "/f" and a centre phone after "-p", with
    // random numbers in the ranges used by MakeLabel.
    for (int q = 0; q < kQuestions; ++q) {
      body += StringPrintf("QS Q%d { \"*/f%u:%u:*\",\"*-p%u+*\" }\n", q,
                           random() % 40, random() % 10, random() % 40);
    }
    // Five trees with headers [2] to [6].
    for (int t = 0; t < 5; ++t) {
      body += StringPrintf("{*}[%d] {\n", t + 2);
      // ids is a queue of internal nodes to write. The root is 0, and new internal children get
      // -1, -2 and so on. Because the loop reads ids while child() appends to it, nodes are
      // written breadth-first. Once 100 ids exist, every remaining child is a leaf "x_N" with N
      // from 1 to 500, which bounds each tree.
      std::vector<int> ids = {0};
      int next = -1;
      for (size_t i = 0; i < ids.size(); ++i) {
        auto child = [&]() {
          if (ids.size() < 100 && random() % 3 != 0) {
            ids.push_back(next);
            return std::to_string(next--);
          }
          return StringPrintf("\"x_%u\"", random() % 500 + 1);
        };
        const std::string no = child();
        const std::string yes = child();
        // One node line: its id, a random question, then the no child and the yes child.
        body += StringPrintf("%d Q%u %s %s\n", ids[i], random() % kQuestions,
                             no.c_str(), yes.c_str());
      }
      body += "}\n";
    }
    MemoryFileResourceImpl<SimpleFileResource> resource(
        body.data(), static_cast<int64_t>(body.size()));
    auto* set = new RegularDecisionTreeSet;
    // Both registries hold the trees under MCP. The compact one is compiled from the regular one,
    // so both answer for the same trees.
    LoadHts(&resource, "", set);
    regular.Replace(MCP, set);
    compact.Compile(regular);
  }
};

const Trees& SharedTrees() {
  // The trees are built once, on first use, and shared by both FindPdfId benchmarks.
  static const Trees* const trees = new Trees;
  return *trees;
}

// FindPdfId of every state in turn over the labels, regular or compact.
template <typename Pdf, typename Registry>
void FindPdfIds(benchmark::State& state, const Registry& registry) {
  const std::vector<std::string> labels = Labels();
  const auto& set = *registry.at(MCP);
  size_t i = 0;
  for (auto _ : state) {
    Pdf pdf = 0;
    // The label (i % 64) and the state index (i % 5) advance together, so each label is paired
    // with several states over the run.
    set.FindPdfId(registry, labels[i % labels.size()],
                  static_cast<unsigned short>(i % 5), pdf);
    benchmark::DoNotOptimize(pdf);
    ++i;
  }
}

void BM_FindPdfIdRegular(benchmark::State& state) {
  // The regular trees return an unsigned int id; the compact ones, below, return an unsigned
  // short.
  FindPdfIds<unsigned int>(state, SharedTrees().regular);
}
BENCHMARK(BM_FindPdfIdRegular);

void BM_FindPdfIdCompact(benchmark::State& state) {
  FindPdfIds<unsigned short>(state, SharedTrees().compact);
}
BENCHMARK(BM_FindPdfIdCompact);

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
