/*
 * Computes label reachability and answers queries from it. ComputeFromFst copies the FST and
 * redirects each labeled arc to one new state per label, and each final weight to the state of
 * kNoLabel. It then roots every state that has no incoming arc under a new start state. A
 * depth-first IntervalReachVisitor pass, run through StateReachable, numbers those label states
 * and collects, for each state, the interval set of numbers reachable from it. SetState,
 * ReachInit, Reach and ReachFinal read these sets from the shared data, and Relabel rewrites an
 * FST's labels to the numbers.
 */
#include "nlp/fst/lib/label_reachable.h"

#include <algorithm>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/arc_sort.h"
#include "nlp/fst/lib/dfs_visit-inl.h"
#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {

template <class A>
bool IntervalReachVisitor<A>::InitState(StateId s, StateId root) {
  (void)root;
  // Grows both tables on demand, so every state met in the visit has an entry; a new state starts
  // with an empty set and index -1.
  if (isets_->size() <= static_cast<size_t>(s)) {
    isets_->resize(s + 1);
    state2index_->resize(s + 1, -1);
  }
  // Only final states take an index, and index_ starts at 1. So the first final state met gets
  // index 1 and the interval [1, 2).
  if (fst_.Final(s) != A::Weight::Zero()) {
    (*isets_)[s].MutableIntervals()->emplace_back(index_, index_ + 1);
    (*state2index_)[s] = index_++;
  }
  return true;
}

template <class A>
bool IntervalReachVisitor<A>::ArcToOpen(StateId, const A&) {
  // An arc to a state still open closes a cycle, and the interval numbering needs an acyclic
  // graph. The visit stops and Error() reports it.
  FSTERROR() << "IntervalReachVisitor: cyclic input";
  error_ = true;
  return false;
}

template <class A>
bool IntervalReachVisitor<A>::ArcToFinished(StateId s, const A& arc) {
  // A child already finished through another path contributes its completed intervals. The
  // appended copies are merged later by Normalize.
  auto* intervals = (*isets_)[s].MutableIntervals();
  const auto& next = (*isets_)[arc.nextstate].Intervals();
  intervals->insert(intervals->end(), next.begin(), next.end());
  return true;
}

template <class A>
void IntervalReachVisitor<A>::FinishState(StateId s, StateId parent,
                                          const A* arc) {
  (void)arc;
  ISet& set = (*isets_)[s];
  // A final state's own interval is first in its list, and stretching its end to the current
  // index_ covers every index given out below it. For example, a state indexed 3 whose descendants
  // took 4 and 5 ends with [3, 6).
  if (fst_.Final(s) != A::Weight::Zero()) {
    (*set.MutableIntervals())[0].end = index_;
  }
  set.Normalize();
  // Tree children hand their sets up here rather than through ArcToFinished; the root has no
  // parent.
  if (parent != kNoStateId) {
    auto* intervals = (*isets_)[parent].MutableIntervals();
    intervals->insert(intervals->end(), set.Intervals().begin(),
                      set.Intervals().end());
  }
}

template <class A>
StateReachable<A>::StateReachable(const Fst<A>& fst) {
  IntervalReachVisitor<A> visitor(fst, &isets_, &state2index_);
  DfsVisit(fst, &visitor, AnyArcFilter<A>());
  error_ = visitor.Error();
}

template class IntervalReachVisitor<StdArc>;
template class StateReachable<StdArc>;
template void DfsVisit(const Fst<StdArc>&, IntervalReachVisitor<StdArc>*,
                       AnyArcFilter<StdArc>, bool);

LabelReachable::LabelReachable(const Fst<Arc>& fst, bool reach_input)
    : data_(new Data(reach_input)), reach_input_(false) {
  ComputeFromFst(fst, reach_input);
}

LabelReachable::LabelReachable(Data* data) : data_(data) {
  data_->IncrRefCount();
}

LabelReachable::LabelReachable(const LabelReachable& other, bool safe)
    : data_(other.data_),
      accumulator_(other.accumulator_),
      reach_input_(other.reach_input_),
      error_(other.error_) {
  (void)safe;
  data_->IncrRefCount();
}

LabelReachable::~LabelReachable() {
  grm_utils::internal::ReleaseData(data_);
  if (ncalls_ > 0) {
    VLOG(2) << "# of calls: " << ncalls_;
    VLOG(2) << "# of intervals/call: " << (nintervals_ / ncalls_);
  }
}

void LabelReachable::ComputeFromFst(const Fst<Arc>& fst, bool reach_input) {
  // The work is done on a copy because arcs are redirected and final weights removed. Label states
  // are numbered from nstates upward, after the original states.
  VectorFst<Arc> work(fst);
  const StateId nstates = work.NumStates();
  StateId next = nstates;
  std::unordered_map<Label, StateId> label2state;
  std::vector<int> indeg(nstates, 0);
  // Gives each distinct label one state, in order of first sight, plus an in-degree slot; a
  // repeated label gets its existing state back.
  auto state_of = [&](Label l) {
    const auto ins = label2state.emplace(l, next);
    if (ins.second) {
      ++next;
      indeg.push_back(0);
    }
    return ins.first->second;
  };
  // Every labeled arc leads to the state of its label; a final weight
  // becomes an arc to the state of kNoLabel.
  for (StateId s = 0; s < nstates; ++s) {
    for (MutableArcIterator<VectorFst<Arc>> aiter(&work, s); !aiter.Done();
         aiter.Next()) {
      Arc arc = aiter.Value();
      const Label l = reach_input ? arc.ilabel : arc.olabel;
      // Label-0 arcs keep their target, so reachability passes through them. For example, with
      // reach_input the arc 2 -0:5-> 3 stays, while 2 -7:5-> 3 is sent to the state of 7.
      if (l != 0) {
        arc.nextstate = state_of(l);
        aiter.SetValue(arc);
      }
      ++indeg[arc.nextstate];
    }
    const Weight final_weight = work.Final(s);
    if (final_weight != Weight::Zero()) {
      const StateId f = state_of(kNoLabel);
      work.AddArc(s, Arc(kNoLabel, kNoLabel, final_weight, f));
      ++indeg[f];
      // Clearing the final weight keeps the original states non-final, so only label states take
      // indices in the visit.
      work.SetFinal(s, Weight::Zero());
    }
  }
  // Creates the label states. Each is final with weight One and has no arcs, so each gets exactly
  // one index.
  while (work.NumStates() < next) {
    const StateId s = work.AddState();
    work.SetFinal(s, Weight::One());
  }
  const StateId start = work.AddState();
  work.SetStart(start);
  // Label states always have an incoming arc, so only original states with no incoming arc are
  // hung under the start.
  for (StateId s = 0; s < start; ++s) {
    if (indeg[s] == 0) work.AddArc(start, Arc(0, 0, Weight::One(), s));
  }
  StateReachable<Arc> reachable(work);
  // A cycle of label-0 arcs makes the numbering impossible. The data stays unfilled and every
  // later query returns false.
  if (reachable.Error()) {
    error_ = true;
    return;
  }
  auto* isets = data_->MutableIntervalSets();
  // Takes the sets by swap, then keeps only the original states' entries, dropping the label
  // states and the added start.
  isets->swap(*reachable.MutableIntervalSets());
  isets->resize(nstates);
  auto* label2index = data_->Label2Index();
  // Each label's index is the index its state got in the visit; kNoLabel is entered too, as the
  // final weight's label.
  for (const auto& entry : label2state) {
    (*label2index)[entry.first] = reachable.State2Index()[entry.second];
  }
  // These are statistics only; a state whose set needs more than one interval counts as a
  // non-interval state.
  double nintervals = 0;
  int non_intervals = 0;
  for (StateId s = 0; s < nstates; ++s) {
    const size_t n = (*isets)[s].Size();
    nintervals += static_cast<double>(n);
    if (n > 1) {
      ++non_intervals;
      VLOG(3) << "state: " << s << " # of intervals: " << n;
    }
  }
  VLOG(2) << "# of states: " << nstates;
  VLOG(2) << "# of intervals: " << nintervals;
  VLOG(2) << "# of intervals/state: "
          << (nstates > 0 ? nintervals / nstates : 0);
  VLOG(2) << "# of non-interval states: " << non_intervals;
}

void LabelReachable::SetState(StateId s, StateId s2) {
  s_ = s;
  if (s2 != kNoStateId) {
    // The accumulator is positioned only when a second state is given; single-label queries need
    // only s_.
    accumulator_.SetState(s2);
    if (accumulator_.Error()) error_ = true;
  }
}

void LabelReachable::ReachInit(const Fst<Arc>& fst, bool reach_input,
                               bool copy) {
  reach_input_ = reach_input;
  const uint64_t sorted = reach_input ? kInputLabelSorted : kOutputLabelSorted;
  // Range queries binary-search the other FST on this side, so an unsorted FST is an error.
  if (!fst.Properties(sorted, true)) {
    FSTERROR() << "LabelReachable::ReachInit: fst is not sorted";
    error_ = true;
  }
  accumulator_.Init(fst, copy);
  if (accumulator_.Error()) error_ = true;
}

bool LabelReachable::Reach(Label label) const {
  if (Error() || !ValidState()) return false;
  return data_->IntervalSets()[s_].Member(label);
}

bool LabelReachable::ReachFinal() {
  if (Error() || !ValidState()) return false;
  return data_->IntervalSets()[s_].Member(data_->FinalLabel());
}

LabelReachable::Label LabelReachable::Relabel(Label label) {
  // Epsilon always stays 0, and an object in error returns labels unchanged.
  if (label == 0 || error_) return label;
  if (!data_->HaveRelabelData()) {
    // A file that kept no label map: relabeling would give every label an
    // index that no interval holds, silently disabling look-ahead.
    LOG(ERROR) << "CompactLabelReachableData: no relabeling data";
    error_ = true;
    return label;
  }
  auto* label2index = data_->Label2Index();
  // operator[] enters an unknown label with index 0, which no known label has. It then takes
  // size()+1, where size already counts the new label. For example, a map of 5 labels given label
  // 42 grows to 6 and returns 7.
  Label& index = (*label2index)[label];
  if (index == 0) index = static_cast<Label>(label2index->size()) + 1;
  return index;
}

void LabelReachable::Relabel(MutableFst<Arc>* fst, bool relabel_input) {
  for (StateIterator<Fst<Arc>> siter(*fst); !siter.Done(); siter.Next()) {
    for (MutableArcIterator<MutableFst<Arc>> aiter(fst, siter.Value());
         !aiter.Done(); aiter.Next()) {
      Arc arc = aiter.Value();
      if (relabel_input) {
        arc.ilabel = Relabel(arc.ilabel);
      } else {
        arc.olabel = Relabel(arc.olabel);
      }
      aiter.SetValue(arc);
    }
  }
  // The arcs are re-sorted on the relabeled side, because ReachInit requires that sort and range
  // queries rely on it. The symbol table is dropped because the labels no longer match it.
  if (relabel_input) {
    ArcSortMapper<Arc, ILabelCompare<Arc>> mapper(*fst, ILabelCompare<Arc>());
    StateMap(fst, &mapper);
    fst->SetInputSymbols(nullptr);
  } else {
    ArcSortMapper<Arc, OLabelCompare<Arc>> mapper(*fst, OLabelCompare<Arc>());
    StateMap(fst, &mapper);
    fst->SetOutputSymbols(nullptr);
  }
}

}  // namespace nlp_fst
