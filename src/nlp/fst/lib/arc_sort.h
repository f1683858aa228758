// Sorting the arcs of every state of a mutable FST by a comparison of arcs.
//
//   ArcSortMapper<StdArc, ILabelCompare<StdArc>> mapper(fst,
//                                                      ILabelCompare<StdArc>());
//   StateMap(&fst, &mapper);
//
// The sort is not stable: arcs that compare equal end in no defined order.
// The comparison also says which sortedness bits the result has.

#ifndef NLP_FST_LIB_ARC_SORT_H_
#define NLP_FST_LIB_ARC_SORT_H_

#include <algorithm>
#include <cstdint>
#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/arc_map.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/mutable_fst.h"
#include "nlp/fst/lib/properties.h"

namespace nlp_fst {

namespace internal {

// props after sorting on the side whose sortedness bit is `sorted`: that
// bit set, the other side's set only for an acceptor, none of the
// "not sorted" bits.
inline uint64_t SortedProperties(uint64_t props, uint64_t sorted,
                                 uint64_t other) {
  const uint64_t sort_bits = kInputLabelSorted | kNotInputLabelSorted |
                             kOutputLabelSorted | kNotOutputLabelSorted;
  uint64_t out = (props & ~sort_bits) | sorted;
  if (props & kAcceptor) out |= other;
  return out;
}

}  // namespace internal

// Orders arcs by input label alone.
template <class A>
struct ILabelCompare {
  bool operator()(const A& a, const A& b) const { return a.ilabel < b.ilabel; }

  // Sorted by input label; for an acceptor, by output label too.
  uint64_t Properties(uint64_t props) const {
    return internal::SortedProperties(props, kInputLabelSorted,
                                      kOutputLabelSorted);
  }
};

// Orders arcs by output label alone.
template <class A>
struct OLabelCompare {
  bool operator()(const A& a, const A& b) const { return a.olabel < b.olabel; }

  // Sorted by output label; for an acceptor, by input label too.
  uint64_t Properties(uint64_t props) const {
    return internal::SortedProperties(props, kOutputLabelSorted,
                                      kInputLabelSorted);
  }
};

// The state mapper of StateMap that hands out each state's arcs sorted.
template <class A, class Compare>
class ArcSortMapper {
 public:
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;

  ArcSortMapper(const Fst<A>& fst, const Compare& compare)
      : fst_(fst), compare_(compare) {}

  StateId Start() const { return fst_.Start(); }
  Weight Final(StateId s) const { return fst_.Final(s); }

  void SetState(StateId s) {
    i_ = 0;
    arcs_.clear();
    arcs_.reserve(fst_.NumArcs(s));
    for (ArcIterator<Fst<A>> aiter(fst_, s); !aiter.Done(); aiter.Next()) {
      arcs_.push_back(aiter.Value());
    }
    std::sort(arcs_.begin(), arcs_.end(), compare_);
  }
  bool Done() const { return i_ >= arcs_.size(); }
  const A& Value() const { return arcs_[i_]; }
  void Next() { ++i_; }

  uint64_t Properties(uint64_t props) const {
    return compare_.Properties(props);
  }

 private:
  const Fst<A>& fst_;
  Compare compare_;
  std::vector<A> arcs_;
  size_t i_ = 0;
};

// Instantiated once, in arc_sort.cc.
extern template class ArcSortMapper<StdArc, ILabelCompare<StdArc>>;
extern template void StateMap(MutableFst<StdArc>*,
                              ArcSortMapper<StdArc, ILabelCompare<StdArc>>*);
extern template class ArcSortMapper<StdArc, OLabelCompare<StdArc>>;
extern template void StateMap(MutableFst<StdArc>*,
                              ArcSortMapper<StdArc, OLabelCompare<StdArc>>*);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_ARC_SORT_H_
