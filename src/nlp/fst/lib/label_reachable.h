// Label reachability: for each state of a fixed FST (the look-ahead FST of a
// composition), the labels on one side that can be read first from it after
// any number of arcs with label 0 on that side, and whether a final state
// can be reached that way.
//
// Every such label gets a positive index, in the order in which a depth-
// first visit first meets it, and each state's reachable indices are kept
// as an interval set in a shared CompactLabelReachableData. The final
// weight counts as the label kNoLabel. Index 0 is never given: epsilon
// stays 0.
//
// The other operand of a composition must carry the indices instead of its
// labels on the tested side: Relabel(fst, side) rewrites it through the
// data's label map, giving labels the map lacks new indices beyond every
// interval (never reached). Relabel and ReachFinal enter labels into the
// shared map, so a grammar and everything made from it stay on one thread.

#ifndef NLP_FST_LIB_LABEL_REACHABLE_H_
#define NLP_FST_LIB_LABEL_REACHABLE_H_

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "nlp/fst/grm_utils/compact_label_reachable_data.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fast_log_accumulator.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/interval_set.h"
#include "nlp/fst/lib/mutable_fst.h"

namespace nlp_fst {

// The depth-first visitor that computes the interval sets of the label
// indices reachable from each state: final states get the next index in
// the order of the visit, and each state's set joins those of its
// children. A cycle is an error (the caller's FST has one whose arcs all
// carry label 0 on the reach side).
template <class A>
class IntervalReachVisitor {
 public:
  using StateId = typename A::StateId;
  using ISet = IntervalSet<int>;

  IntervalReachVisitor(const Fst<A>& fst, std::vector<ISet>* isets,
                       std::vector<int>* state2index)
      : fst_(fst), isets_(isets), state2index_(state2index) {}

  void InitVisit(const Fst<A>&) {}
  bool InitState(StateId s, StateId root);
  bool ArcToUnvisited(StateId, const A&) { return true; }
  bool ArcToOpen(StateId, const A&);
  bool ArcToFinished(StateId s, const A& arc);
  void FinishState(StateId s, StateId parent, const A* arc);
  void FinishVisit() {}

  bool Error() const { return error_; }

 private:
  const Fst<A>& fst_;
  std::vector<ISet>* isets_;
  std::vector<int>* state2index_;
  int index_ = 1;
  bool error_ = false;
};

// Runs the visitor over an FST: the interval set and the index (-1 for
// non-final states) of every state.
template <class A>
class StateReachable {
 public:
  explicit StateReachable(const Fst<A>& fst);

  const std::vector<IntervalSet<int>>& IntervalSets() const { return isets_; }
  std::vector<IntervalSet<int>>* MutableIntervalSets() { return &isets_; }
  const std::vector<int>& State2Index() const { return state2index_; }
  bool Error() const { return error_; }

 private:
  std::vector<IntervalSet<int>> isets_;
  std::vector<int> state2index_;
  bool error_ = false;
};

class LabelReachable {
 public:
  using Arc = StdArc;
  using Label = Arc::Label;
  using StateId = Arc::StateId;
  using Weight = Arc::Weight;
  using Data = grm_utils::internal::CompactLabelReachableData;

  // Computes the reachability of fst's input (reach_input) or output
  // labels. A cycle of label-0 arcs on that side is an error (the object
  // then fails every query).
  LabelReachable(const Fst<Arc>& fst, bool reach_input);
  // Shares data (count + 1).
  explicit LabelReachable(Data* data);
  // Shares other's data and accumulator tables.
  LabelReachable(const LabelReachable& other, bool safe = false);
  ~LabelReachable();

  LabelReachable& operator=(const LabelReachable&) = delete;

  // Makes s the current state; s2, when not kNoStateId, is the state of the
  // other FST whose arcs range queries will scan.
  void SetState(StateId s, StateId s2 = kNoStateId);

  // Prepares range queries over the arcs of fst, matched on its input
  // (reach_input) or output labels; fst must be sorted on that side.
  void ReachInit(const Fst<Arc>& fst, bool reach_input, bool copy = false);

  // Whether the index is reachable from the current state.
  bool Reach(Label label) const;

  // Whether any arc at [begin, end) of the other FST's current state has a
  // label reachable from the current state; records the first and one past
  // the last such arc and, with compute_weight, the log-sum of their
  // weights.
  template <class Iterator>
  bool Reach(Iterator* aiter, int begin, int end, bool compute_weight);

  // Whether a final weight is reachable from the current state.
  bool ReachFinal();

  int FirstReached() const { return reach_begin_; }
  int EndReached() const { return reach_end_; }
  Weight ReachedWeight() const { return reach_weight_; }
  bool Error() const { return error_ || accumulator_.Error(); }
  Data* GetData() const { return data_; }
  FastLogAccumulator* GetAccumulator() { return &accumulator_; }

  // The first position in [begin, end) whose label on the scan side is not
  // below label, or end; the iterator is left there.
  template <class Iterator>
  int LowerBound(Iterator* aiter, int begin, int end, Label label) const;

  // The index of a label; labels the data lacks get new indices.
  Label Relabel(Label label);
  // Replaces one side's labels of fst by their indices, sorts the arcs on
  // that side and drops that side's symbol table.
  void Relabel(MutableFst<Arc>* fst, bool relabel_input);

 private:
  void ComputeFromFst(const Fst<Arc>& fst, bool reach_input);
  // Whether the current state has an interval set (data read from a file
  // is checked against its FST, but a state id comes from the caller).
  bool ValidState() const {
    return s_ >= 0 && static_cast<size_t>(s_) < data_->IntervalSets().size();
  }

  StateId s_ = kNoStateId;
  int reach_begin_ = -1;
  int reach_end_ = -1;
  Weight reach_weight_ = Weight::Zero();
  Data* data_;
  FastLogAccumulator accumulator_;
  double ncalls_ = 0;
  double nintervals_ = 0;
  bool reach_input_ = false;
  bool error_ = false;
};

template <class Iterator>
int LabelReachable::LowerBound(Iterator* aiter, int begin, int end,
                               Label label) const {
  const uint32_t side = reach_input_ ? kArcFlagILabel : kArcFlagOLabel;
  aiter->SetFlags(side, kArcFlagsValue);
  auto label_at = [this, aiter](int pos) {
    aiter->Seek(pos);
    const Arc& arc = aiter->Value();
    return reach_input_ ? arc.ilabel : arc.olabel;
  };
  int low = begin;
  int high = end;
  while (low < high) {
    int mid = low + (high - low) / 2;
    const Label l = label_at(mid);
    if (l > label) {
      high = mid;
    } else if (l < label) {
      low = mid + 1;
    } else {
      while (mid > low && label_at(mid - 1) == label) --mid;
      aiter->Seek(mid);
      aiter->SetFlags(kArcFlagsValue, kArcFlagsValue);
      return mid;
    }
  }
  aiter->Seek(low);
  aiter->SetFlags(kArcFlagsValue, kArcFlagsValue);
  return low;
}

template <class Iterator>
bool LabelReachable::Reach(Iterator* aiter, int begin, int end,
                           bool compute_weight) {
  if (Error() || !ValidState()) return false;
  const auto& set = data_->IntervalSets()[s_];
  const auto& intervals = set.Intervals();
  ++ncalls_;
  nintervals_ += static_cast<double>(intervals.size());
  reach_begin_ = -1;
  reach_end_ = -1;
  reach_weight_ = Weight::Zero();
  const uint32_t flags = aiter->Flags();
  aiter->SetFlags(kArcFlagNoCache, kArcFlagNoCache);
  aiter->Seek(begin);
  const uint32_t side = reach_input_ ? kArcFlagILabel : kArcFlagOLabel;
  if (2 * static_cast<uint64_t>(end - begin) < intervals.size()) {
    // Fewer arcs than intervals: one pass over the arcs.
    aiter->SetFlags(side, kArcFlagsValue);
    Label last = kNoLabel;
    for (int i = begin; i < end; ++i, aiter->Next()) {
      const Label l =
          reach_input_ ? aiter->Value().ilabel : aiter->Value().olabel;
      if (l == last || (l != 0 && set.Member(l))) {
        if (reach_begin_ < 0) reach_begin_ = i;
        reach_end_ = i + 1;
        last = l;
        if (compute_weight) {
          aiter->SetFlags(kArcFlagWeight, kArcFlagsValue);
          reach_weight_ = Weight(static_cast<float>(FastLogAccumulator::LogPlus(
              reach_weight_.Value(), aiter->Value().weight.Value())));
          aiter->SetFlags(side, kArcFlagsValue);
        }
      }
    }
  } else {
    int low = begin;
    for (const auto& interval : intervals) {
      const int lo = LowerBound(aiter, low, end, interval.begin);
      const int hi = LowerBound(aiter, lo, end, interval.end);
      low = hi;
      if (hi > lo) {
        if (reach_begin_ < 0) reach_begin_ = lo;
        reach_end_ = hi;
        if (compute_weight) {
          aiter->SetFlags(kArcFlagWeight, kArcFlagsValue);
          reach_weight_ = accumulator_.Sum(reach_weight_, aiter, lo, hi);
        }
      }
    }
  }
  aiter->SetFlags(flags, kArcFlagsValue | kArcFlagNoCache);
  return reach_begin_ >= 0;
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_LABEL_REACHABLE_H_
