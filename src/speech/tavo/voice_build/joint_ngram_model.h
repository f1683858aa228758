// A backoff n-gram model over token sequences (the G2P trainer's aligned
// units), estimated with Kneser-Ney discounting: the highest order counts
// occurrences, lower orders count distinct left neighbours (except
// n-grams at the start of a sequence), one absolute discount per order.
// N-grams of order 3 and above seen once are pruned; their mass goes to the
// backoff. Each history is a state with its n-grams as (token, cost)
// pairs, a backoff cost and state, and the cost of ending there
// (costs are -log probabilities).

#ifndef SPEECH_TAVO_VOICE_BUILD_JOINT_NGRAM_MODEL_H_
#define SPEECH_TAVO_VOICE_BUILD_JOINT_NGRAM_MODEL_H_

#include <map>
#include <utility>
#include <vector>

namespace speech {
namespace tavo {

class JointNgramModel {
 public:
  // Tokens are ids from 0; these two mark the start and the end.
  static constexpr int kBegin = -2;
  static constexpr int kEnd = -1;

  struct State {
    std::vector<int> history;
    std::vector<std::pair<int, double>> tokens;  // kEnd excluded
    std::vector<int> next;                       // state after each token
    int backoff = -1;                            // -1 for the root
    double backoff_cost = 0.0;
    double final_cost = -1.0;  // negative: not final
  };

  // Estimates the model of order `order` (at least 1) from `sequences`
  // (empty ones are ignored). False when no sequence holds a token.
  bool Estimate(const std::vector<std::vector<int>>& sequences, int order);

  // States in history order; the root (empty history) first.
  const std::vector<State>& states() const { return states_; }
  // The state of the history holding only kBegin.
  int start() const { return start_; }

 private:
  using Ngram = std::vector<int>;
  // Probability of `token` after the history of `state`, through backoff.
  double Probability(int state, int token) const;

  std::vector<State> states_;
  std::map<Ngram, int> state_ids_;
  int start_ = 0;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_VOICE_BUILD_JOINT_NGRAM_MODEL_H_
