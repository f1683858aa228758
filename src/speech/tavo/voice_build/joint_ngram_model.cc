/*
 * Estimates a Kneser-Ney backoff n-gram model and answers probabilities from it. Estimate counts
 * n-grams of padded sequences and turns lower orders into continuation counts. It derives
 * discounts and history totals, then prunes. Kept histories and their suffixes become states, and
 * their token costs, next states and backoff weights are filled in that order. Probability reads a
 * state's own entries and otherwise multiplies along the backoff chain.
 */
#include "speech/tavo/voice_build/joint_ngram_model.h"

#include <algorithm>
#include <cmath>

namespace speech {
namespace tavo {

// Out-of-class definitions of the constexpr members, needed before C++17 wherever they are
// odr-used.
constexpr int JointNgramModel::kBegin;
constexpr int JointNgramModel::kEnd;

double JointNgramModel::Probability(int state, int token) const {
  const State& s = states_[static_cast<size_t>(state)];
  // Without a final cost, kEnd is absent from tokens, so it falls through to backoff.
  if (token == kEnd && s.final_cost >= 0.0) return std::exp(-s.final_cost);
  // Tokens are sorted by id and their costs are non-negative, so the probe with cost -1.0 lands on
  // the token's entry when it exists.
  const auto it = std::lower_bound(s.tokens.begin(), s.tokens.end(),
                                   std::make_pair(token, -1.0));
  if (it != s.tokens.end() && it->first == token) return std::exp(-it->second);
  // The root has no backoff, so a token unseen there gets 0.
  if (s.backoff < 0) return 0.0;
  return std::exp(-s.backoff_cost) * Probability(s.backoff, token);
}

bool JointNgramModel::Estimate(const std::vector<std::vector<int>>& sequences,
                               int order) {
  states_.clear();
  state_ids_.clear();
  const size_t n_max = static_cast<size_t>(std::max(order, 1));
  // counts[n - 1]: the n-grams (history then token) of order n.
  std::vector<std::map<Ngram, double>> counts(n_max);
  bool any = false;
  for (const std::vector<int>& sequence : sequences) {
    if (sequence.empty()) continue;
    any = true;
    Ngram tokens = {kBegin};
    tokens.insert(tokens.end(), sequence.begin(), sequence.end());
    tokens.push_back(kEnd);
    // Position 0 is skipped because kBegin is never predicted. For example, {5} pads to {kBegin,
    // 5, kEnd}: position 1 adds {5} and {kBegin, 5}, and position 2 adds {kEnd}, {5, kEnd} and,
    // for order 3, {kBegin, 5, kEnd}.
    for (size_t k = 1; k < tokens.size(); ++k) {
      for (size_t n = 1; n <= n_max && n <= k + 1; ++n) {
        counts[n - 1][Ngram(tokens.begin() + static_cast<long>(k + 1 - n),
                            tokens.begin() + static_cast<long>(k + 1))] += 1;
      }
    }
  }
  if (!any) return false;

  // Kneser-Ney: below the highest order an n-gram counts its distinct left
  // neighbours, unless it starts a sequence (it has none).
  for (size_t n = n_max - 1; n >= 1; --n) {
    // For each n-gram, counts the distinct (n+1)-grams ending in it; map keys are unique, so each
    // one adds 1.
    std::map<Ngram, double> continuation;
    for (const auto& higher : counts[n]) {
      continuation[Ngram(higher.first.begin() + 1, higher.first.end())] += 1;
    }
    for (auto& ngram : counts[n - 1]) {
      if (ngram.first.front() == kBegin) continue;
      const auto it = continuation.find(ngram.first);
      ngram.second = it == continuation.end() ? ngram.second : it->second;
    }
  }

  // Per order: the discount, each history's total, then pruning.
  std::vector<double> discount(n_max, 0.0);
  std::vector<std::map<Ngram, double>> totals(n_max);
  for (size_t n = 1; n <= n_max; ++n) {
    double once = 0, twice = 0;
    for (const auto& ngram : counts[n - 1]) {
      const Ngram history(ngram.first.begin(), ngram.first.end() - 1);
      totals[n - 1][history] += ngram.second;
      if (ngram.second == 1) ++once;
      if (ngram.second == 2) ++twice;
    }
    // Unigrams get no discount. Otherwise D = n1 / (n1 + 2·n2); for example, 10 and 5 give 0.5,
    // and 0.5 is also used when either count is zero.
    discount[n - 1] = n == 1                  ? 0.0
                      : once > 0 && twice > 0 ? once / (once + 2 * twice)
                                              : 0.5;
    // Pruning comes after the totals, so a pruned n-gram's count stays in its history's total and
    // its mass is left for backoff.
    if (n >= 3) {
      for (auto it = counts[n - 1].begin(); it != counts[n - 1].end();) {
        it = it->second <= 1 ? counts[n - 1].erase(it) : std::next(it);
      }
    }
  }

  // States: every history of a kept n-gram and all its suffixes, in
  // history order (the root first).
  std::map<Ngram, int> ids;
  ids[Ngram()] = 0;
  for (size_t n = 2; n <= n_max; ++n) {
    for (const auto& ngram : counts[n - 1]) {
      Ngram history(ngram.first.begin(), ngram.first.end() - 1);
      while (!history.empty()) {
        ids.emplace(history, 0);
        history.erase(history.begin());
      }
    }
  }
  int next_id = 0;
  for (auto& id : ids) id.second = next_id++;
  state_ids_ = ids;
  states_.resize(ids.size());
  for (const auto& id : ids)
    states_[static_cast<size_t>(id.second)].history = id.first;
  // With order 1 there is no {kBegin} state, and the root serves as start.
  start_ = ids.count(Ngram{kBegin}) != 0 ? ids[Ngram{kBegin}] : 0;

  // Discounted probabilities of the kept n-grams, in token order.
  for (size_t n = 1; n <= n_max; ++n) {
    for (const auto& ngram : counts[n - 1]) {
      const Ngram history(ngram.first.begin(), ngram.first.end() - 1);
      const auto state = ids.find(history);
      if (state == ids.end()) continue;
      // For example, count 3, discount 0.5 and total 10 give p = 0.25, a cost of about 1.386.
      const double p =
          (ngram.second - discount[n - 1]) / totals[n - 1][history];
      State& s = states_[static_cast<size_t>(state->second)];
      if (ngram.first.back() == kEnd) {
        s.final_cost = -std::log(p);
      } else {
        s.tokens.emplace_back(ngram.first.back(), -std::log(p));
      }
    }
  }
  // Next states and backoff, from the root up (a state's backoff state has
  // a shorter history, hence its weights are complete before it is used).
  std::vector<size_t> by_length(states_.size());
  for (size_t i = 0; i < by_length.size(); ++i) by_length[i] = i;
  // Sorted by history length, so each backoff state, one token shorter, is finished before a
  // longer state calls Probability on it.
  std::stable_sort(
      by_length.begin(), by_length.end(), [this](size_t a, size_t b) {
        return states_[a].history.size() < states_[b].history.size();
      });
  for (const size_t index : by_length) {
    State& s = states_[index];
    for (const auto& token : s.tokens) {
      Ngram next = s.history;
      next.push_back(token.first);
      // The next history keeps at most n_max - 1 tokens, then drops leading tokens until it names
      // a state. The empty root always exists, so the loop ends. For example, with order 3, {a, b}
      // then c gives {b, c}, else {c}, else the root.
      if (next.size() > n_max - 1) next.erase(next.begin());
      auto it = ids.find(next);
      while (it == ids.end()) {
        next.erase(next.begin());
        it = ids.find(next);
      }
      s.next.push_back(it->second);
    }
    if (s.history.empty()) continue;
    // Dropping the oldest token gives a suffix, which was added as a state above.
    s.backoff = ids[Ngram(s.history.begin() + 1, s.history.end())];
    // The backoff weight makes the state's distribution sum to one.
    double seen = 0, seen_lower = 0;
    for (const auto& token : s.tokens) {
      seen += std::exp(-token.second);
      seen_lower += Probability(s.backoff, token.first);
    }
    if (s.final_cost >= 0.0) {
      seen += std::exp(-s.final_cost);
      seen_lower += Probability(s.backoff, kEnd);
    }
    // The weight is the mass left here divided by the mass the backoff leaves outside the same
    // tokens. For example, seen 0.7 and 0.4 give 0.3 / 0.6, a cost of ln 2 ≈ 0.693. The 1e-12
    // floor keeps the logarithm finite.
    const double left = std::max(1.0 - seen, 1e-12);
    const double left_lower = std::max(1.0 - seen_lower, 1e-12);
    s.backoff_cost = -std::log(left / left_lower);
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
