// Template bodies of scc_visitor.h.

#ifndef NLP_FST_LIB_SCC_VISITOR_INL_H_
#define NLP_FST_LIB_SCC_VISITOR_INL_H_

#include <algorithm>
#include <vector>

#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/scc_visitor.h"

namespace nlp_fst {

// Starts from the optimistic bits (acyclic, accessible, coaccessible), which the later callbacks
// clear when they find a counterexample. A private coaccess vector is made when the caller gave
// none, because the coaccessible bit cannot be settled without per-state coaccess.
template <class Arc>
void SccVisitor<Arc>::InitVisit(const Fst<Arc>& fst) {
  if (scc_) scc_->clear();
  if (access_) access_->clear();
  if (coaccess_) {
    coaccess_->clear();
  } else {
    owned_coaccess_.reset(new std::vector<bool>);
    coaccess_ = owned_coaccess_.get();
  }
  *props_ |= kAcyclic | kAcyclicAtInitialState | kAccessible | kCoaccessible;
  *props_ &=
      ~(kCyclic | kCyclicAtInitialState | kNotAccessible | kNotCoaccessible);
  fst_ = &fst;
  start_ = fst.Start();
  nstates_ = 0;
  nscc_ = 0;
  dfnumber_.clear();
  lowlink_.clear();
  onstack_.clear();
  scc_stack_.clear();
}

template <class Arc>
bool SccVisitor<Arc>::InitState(StateId s, StateId root) {
  scc_stack_.push_back(s);
  // DFS reaches states out of id order, so every vector is grown up to s, with -1 or false marking
  // states not yet seen.
  while (static_cast<StateId>(dfnumber_.size()) <= s) {
    if (scc_) scc_->push_back(-1);
    if (access_) access_->push_back(false);
    coaccess_->push_back(false);
    dfnumber_.push_back(-1);
    lowlink_.push_back(-1);
    onstack_.push_back(false);
  }
  dfnumber_[s] = nstates_;
  lowlink_[s] = nstates_;
  onstack_[s] = true;
  // Only states in the tree rooted at the start are accessible; any other root makes s, and so the
  // FST, not accessible.
  if (root == start_) {
    if (access_) (*access_)[s] = true;
  } else {
    if (access_) (*access_)[s] = false;
    *props_ |= kNotAccessible;
    *props_ &= ~kAccessible;
  }
  ++nstates_;
  return true;
}

// An arc to a state still open on the DFS path closes a cycle, and it lowers s's lowlink to the
// DFS number of that state.
template <class Arc>
bool SccVisitor<Arc>::ArcToOpen(StateId s, const Arc& arc) {
  const StateId t = arc.nextstate;
  lowlink_[s] = std::min(lowlink_[s], dfnumber_[t]);
  if ((*coaccess_)[t]) (*coaccess_)[s] = true;
  *props_ |= kCyclic;
  *props_ &= ~kAcyclic;
  if (t == start_) {
    *props_ |= kCyclicAtInitialState;
    *props_ &= ~kAcyclicAtInitialState;
  }
  return true;
}

template <class Arc>
bool SccVisitor<Arc>::ArcToFinished(StateId s, const Arc& arc) {
  const StateId t = arc.nextstate;
  // Only a target discovered earlier and still on the component stack belongs to s's unfinished
  // component. A target whose component is already closed must not lower the lowlink.
  if (dfnumber_[t] < dfnumber_[s] && onstack_[t] &&
      dfnumber_[t] < lowlink_[s]) {
    lowlink_[s] = dfnumber_[t];
  }
  if ((*coaccess_)[t]) (*coaccess_)[s] = true;
  return true;
}

template <class Arc>
void SccVisitor<Arc>::FinishState(StateId s, StateId parent, const Arc* arc) {
  (void)arc;
  if (fst_->Final(s) != Weight::Zero()) (*coaccess_)[s] = true;
  if (dfnumber_[s] == lowlink_[s]) {
    // s is the first state of a component: the states above it on the stack.
    bool scc_coaccess = false;
    // A first pass over the component without popping: since every member reaches every other, one
    // coaccessible member makes the whole component coaccessible.
    size_t i = scc_stack_.size();
    StateId t;
    do {
      t = scc_stack_[--i];
      if ((*coaccess_)[t]) scc_coaccess = true;
    } while (t != s);
    do {
      t = scc_stack_.back();
      if (scc_) (*scc_)[t] = nscc_;
      if (scc_coaccess) (*coaccess_)[t] = true;
      onstack_[t] = false;
      scc_stack_.pop_back();
    } while (t != s);
    if (!scc_coaccess) {
      *props_ |= kNotCoaccessible;
      *props_ &= ~kCoaccessible;
    }
    ++nscc_;
  }
  // The DFS tree root has no parent. Otherwise the child's coaccess and lowlink flow up to the
  // parent.
  if (parent != kNoStateId) {
    if ((*coaccess_)[s]) (*coaccess_)[parent] = true;
    lowlink_[parent] = std::min(lowlink_[parent], lowlink_[s]);
  }
}

template <class Arc>
void SccVisitor<Arc>::FinishVisit() {
  // Components were completed in reverse topological order.
  if (scc_) {
    // Tarjan closes sink components first. With nscc_ = 3, the first one closed (0) becomes 2, so
    // arcs point to the same or a higher number.
    for (StateId& c : *scc_) c = nscc_ - 1 - c;
  }
  if (owned_coaccess_) {
    owned_coaccess_.reset();
    // Reset so that the next InitVisit allocates a fresh vector instead of keeping a dangling
    // pointer.
    coaccess_ = nullptr;
  }
  // Assigning empty vectors releases the capacity, which clear would keep.
  dfnumber_ = std::vector<StateId>();
  lowlink_ = std::vector<StateId>();
  onstack_ = std::vector<bool>();
  scc_stack_ = std::vector<StateId>();
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_SCC_VISITOR_INL_H_
