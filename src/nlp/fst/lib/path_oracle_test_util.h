// A test oracle for tiny acyclic FSTs: lists every successful path by brute
// force and keeps, for each pair of label strings (epsilons dropped), the
// least path weight. Algorithms that must keep the weighted relation
// (epsilon removal, composition, minimization, pruning of nothing) are
// checked by comparing the oracle's tables before and after; those that pick
// or measure paths (shortest path, shortest distance) against its minima.
// Test-only: it costs time exponential in the FST's size.

#ifndef NLP_FST_LIB_PATH_ORACLE_TEST_UTIL_H_
#define NLP_FST_LIB_PATH_ORACLE_TEST_UTIL_H_

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/expanded_fst.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace testing {

// (input labels, output labels), epsilons left out.
using LabelPair = std::pair<std::vector<int>, std::vector<int>>;
// The least weight of the successful paths of each label pair.
using PathTable = std::map<LabelPair, float>;

namespace internal {

template <class Arc>
void AddPaths(const Fst<Arc>& fst, typename Arc::StateId s, float weight,
              LabelPair* labels, PathTable* table) {
  const float final_weight = fst.Final(s).Value();
  if (final_weight != std::numeric_limits<float>::infinity()) {
    const float total = weight + final_weight;
    auto it = table->find(*labels);
    if (it == table->end()) {
      table->emplace(*labels, total);
    } else if (total < it->second) {
      it->second = total;
    }
  }
  for (ArcIterator<Fst<Arc>> aiter(fst, s); !aiter.Done(); aiter.Next()) {
    const Arc& arc = aiter.Value();
    if (arc.weight.Value() == std::numeric_limits<float>::infinity()) continue;
    if (arc.ilabel != 0) labels->first.push_back(arc.ilabel);
    if (arc.olabel != 0) labels->second.push_back(arc.olabel);
    AddPaths(fst, arc.nextstate, weight + arc.weight.Value(), labels, table);
    if (arc.ilabel != 0) labels->first.pop_back();
    if (arc.olabel != 0) labels->second.pop_back();
  }
}

}  // namespace internal

// The path table of an acyclic FST (an FST without a start state has none).
template <class Arc>
PathTable Paths(const Fst<Arc>& fst) {
  PathTable table;
  if (fst.Start() == kNoStateId) return table;
  LabelPair labels;
  internal::AddPaths(fst, fst.Start(), 0, &labels, &table);
  return table;
}

// The least weight over all successful paths; +infinity when there is none.
inline float BestWeight(const PathTable& table) {
  float best = std::numeric_limits<float>::infinity();
  for (const auto& entry : table) best = std::min(best, entry.second);
  return best;
}

// Whether two tables hold the same pairs with weights within tolerance; a
// pair whose weight is +infinity counts as absent.
inline ::testing::AssertionResult SamePaths(const PathTable& expected,
                                            const PathTable& actual,
                                            float tolerance = 1e-3F) {
  auto describe = [](const LabelPair& labels) {
    std::ostringstream text;
    for (const int l : labels.first) text << l << " ";
    text << ":";
    for (const int l : labels.second) text << " " << l;
    return text.str();
  };
  const float inf = std::numeric_limits<float>::infinity();
  for (const auto& [labels, weight] : expected) {
    auto it = actual.find(labels);
    const float got = it == actual.end() ? inf : it->second;
    if (weight == got) continue;
    if (std::fabs(weight - got) > tolerance) {
      return ::testing::AssertionFailure()
             << "path " << describe(labels) << ": expected " << weight
             << ", got " << got;
    }
  }
  for (const auto& [labels, weight] : actual) {
    if (weight != inf && expected.count(labels) == 0) {
      return ::testing::AssertionFailure()
             << "extra path " << describe(labels) << " weighing " << weight;
    }
  }
  return ::testing::AssertionSuccess();
}

// The least weight from the start state to each state (forward) or from each
// state to a final state, final weight included (reverse), of an acyclic
// FST; +infinity where there is no path.
template <class Arc>
std::vector<float> BruteDistances(const Fst<Arc>& fst, bool reverse) {
  const int n = CountStates(fst);
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> distance(n, inf);
  if (reverse) {
    for (int s = 0; s < n; ++s) {
      VectorFst<Arc> copy(fst);
      copy.SetStart(s);
      distance[s] = BestWeight(Paths(copy));
    }
    return distance;
  }
  if (fst.Start() == kNoStateId) return distance;
  // Every state final with weight One: the best path to s ends at s.
  for (int t = 0; t < n; ++t) {
    VectorFst<Arc> copy(fst);
    for (int s = 0; s < n; ++s) {
      copy.SetFinal(s, s == t ? Arc::Weight::One() : Arc::Weight::Zero());
    }
    distance[t] = BestWeight(Paths(copy));
  }
  return distance;
}

// Parameters of a random tiny FST.
struct RandomFstOptions {
  int nstates = 5;
  int narcs = 8;
  int nlabels = 3;             // Labels 1 .. nlabels, besides epsilon.
  float epsilon_share = 0.3F;  // Share of arcs with an epsilon label.
  bool acceptor = false;
  bool acyclic = true;  // Arcs lead only to higher state ids.
  float final_share = 0.4F;
};

// A random FST with the start state 0 and weights that are multiples of 1/4
// in [-0.5, 3) (sums stay exact), final state nstates - 1 and others final
// at random.
inline VectorFst<StdArc> RandomFst(uint32_t seed,
                                   const RandomFstOptions& opts = {}) {
  std::mt19937 rng(seed);
  auto uniform = [&rng](int n) {
    return static_cast<int>(rng() % static_cast<uint32_t>(n));
  };
  auto chance = [&rng](float p) {
    return static_cast<float>(rng() % 1000) < p * 1000;
  };
  auto weight = [&uniform]() { return (uniform(14) - 2) * 0.25F; };
  VectorFst<StdArc> fst;
  for (int s = 0; s < opts.nstates; ++s) fst.AddState();
  fst.SetStart(0);
  for (int a = 0; a < opts.narcs; ++a) {
    int from = uniform(opts.nstates);
    int to = uniform(opts.nstates);
    if (opts.acyclic) {
      if (from == to) continue;
      if (from > to) std::swap(from, to);
    }
    int ilabel = chance(opts.epsilon_share) ? 0 : 1 + uniform(opts.nlabels);
    int olabel = opts.acceptor                ? ilabel
                 : chance(opts.epsilon_share) ? 0
                                              : 1 + uniform(opts.nlabels);
    fst.AddArc(from, StdArc(ilabel, olabel, weight(), to));
  }
  for (int s = 0; s < opts.nstates; ++s) {
    if (s == opts.nstates - 1 || chance(opts.final_share)) {
      fst.SetFinal(s, weight());
    }
  }
  return fst;
}

}  // namespace testing
}  // namespace nlp_fst

#endif  // NLP_FST_LIB_PATH_ORACLE_TEST_UTIL_H_
