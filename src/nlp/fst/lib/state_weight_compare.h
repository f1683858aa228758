// Orders of state ids by weights that the caller keeps in vectors indexed by
// state id; the heap (heap.h) reads priorities through them at every
// comparison, so a caller re-sorts a state by lowering its entry and calling
// Heap::Update.

#ifndef NLP_FST_LIB_STATE_WEIGHT_COMPARE_H_
#define NLP_FST_LIB_STATE_WEIGHT_COMPARE_H_

#include <cstddef>
#include <vector>

#include "nlp/fst/lib/float_weight.h"

namespace nlp_fst {

// x before y when less(weights[x], weights[y]). The vector is indexed
// without a check: it must cover every state compared.
template <class S, class L>
class StateWeightCompare {
 public:
  using StateId = S;
  using Weight = typename L::Weight;

  StateWeightCompare(const std::vector<Weight>& weights, const L& less)
      : weights_(weights), less_(less) {}

  bool operator()(const S x, const S y) const {
    return less_(weights_[x], weights_[y]);
  }

 private:
  const std::vector<Weight>& weights_;
  L less_;
};

// Orders states by the weight of the best path through them: Times of the
// distance from the start and the distance to the final states. A state
// beyond either vector (a negative id included) has Zero there.
template <class S, class W>
class PruneCompare {
 public:
  using StateId = S;
  using Weight = W;

  PruneCompare(const std::vector<W>& idistance, const std::vector<W>& fdistance)
      : idistance_(idistance), fdistance_(fdistance) {}

  bool operator()(const S x, const S y) const {
    const W wx = Times(IDistance(x), FDistance(x));
    const W wy = Times(IDistance(y), FDistance(y));
    return less_(wx, wy);
  }

 private:
  W IDistance(const S s) const {
    return static_cast<size_t>(s) < idistance_.size() ? idistance_[s]
                                                      : W::Zero();
  }
  W FDistance(const S s) const {
    return static_cast<size_t>(s) < fdistance_.size() ? fdistance_[s]
                                                      : W::Zero();
  }

  const std::vector<W>& idistance_;
  const std::vector<W>& fdistance_;
  NaturalLess<W> less_;
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_STATE_WEIGHT_COMPARE_H_
