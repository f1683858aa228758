/*
 * Find picks the source of the answers for a label (the wrapped matcher, the multi-epsilon labels
 * in turn, or one implicit loop arc) and Next carries that choice on until done. Find resets pos_
 * and loop_pending_, so it must come before Next, and SetState must come before Find so the loop
 * arc points at the current state.
 */
#ifndef NLP_FST_LIB_MULTI_EPS_MATCHER_INL_H_
#define NLP_FST_LIB_MULTI_EPS_MATCHER_INL_H_

#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/multi_eps_matcher.h"

namespace nlp_fst {

template <class M>
MultiEpsMatcher<M>::MultiEpsMatcher(const FST& fst, MatchType match_type,
                                    uint32_t flags, M* matcher,
                                    bool own_matcher)
    : matcher_(matcher != nullptr ? matcher : new M(fst, match_type)),
      flags_(flags),
      own_matcher_(matcher == nullptr),
      pos_(labels_.end()),
      loop_(match_type == kMatchInput
                ? Arc(kNoLabel, 0, Weight::One(), kNoStateId)
                : Arc(0, kNoLabel, Weight::One(), kNoStateId)) {}

template <class M>
MultiEpsMatcher<M>::MultiEpsMatcher(const MultiEpsMatcher& other, bool safe)
    : matcher_(new M(*other.matcher_, safe)),
      flags_(other.flags_),
      own_matcher_(true),
      labels_(other.labels_),
      min_label_(other.min_label_),
      max_label_(other.max_label_),
      pos_(labels_.end()),
      loop_(other.loop_) {
  // The copy's loop arc names no state until SetState is called on it.
  loop_.nextstate = kNoStateId;
}

template <class M>
MultiEpsMatcher<M>::~MultiEpsMatcher() {
  if (own_matcher_) delete matcher_;
}

template <class M>
bool MultiEpsMatcher<M>::Find(Label label) {
  pos_ = labels_.end();
  loop_pending_ = false;
  bool found;
  if (label == 0) {
    found = matcher_->Find(0);
  } else if (label == kNoLabel) {
    found = false;
    if (flags_ & kMultiEpsTreatAsEpsilon) {
      // The walk stops at the first label with arcs at this state and leaves pos_ on it for Next
      // to continue from; without the flag pos_ stays at end from the reset above, so Next never
      // walks the labels.
      for (pos_ = labels_.begin(); pos_ != labels_.end(); ++pos_) {
        if (matcher_->Find(*pos_)) {
          found = true;
          break;
        }
      }
    }
    if (!found) found = matcher_->Find(kNoLabel);
  } else if ((flags_ & kMultiEpsSelfLoop) && IsMultiEps(label)) {
    found = true;
    loop_pending_ = true;
  } else {
    found = matcher_->Find(label);
  }
  done_ = !found;
  return found;
}

template <class M>
void MultiEpsMatcher<M>::Next() {
  if (loop_pending_) {
    done_ = true;
    return;
  }
  matcher_->Next();
  done_ = matcher_->Done();
  // Example with labels {5, 9} and arcs 0, 5, 7, 9: Find(kNoLabel) gives 5, Next moves on to 9,
  // then to the wrapped kNoLabel answer; that last step leaves pos_ at end, so the next exhaustion
  // returns here.
  if (!done_ || pos_ == labels_.end()) return;
  for (++pos_; pos_ != labels_.end(); ++pos_) {
    if (matcher_->Find(*pos_)) {
      done_ = false;
      return;
    }
  }
  done_ = !matcher_->Find(kNoLabel);
}

template <class M>
void MultiEpsMatcher<M>::AddMultiEpsLabel(Label label) {
  if (label == 0) {
    FSTERROR() << "MultiEpsMatcher: Bad multi-eps label: 0";
    return;
  }
  labels_.insert(label);
  if (min_label_ == -1 || label < min_label_) min_label_ = label;
  if (max_label_ == -1 || label > max_label_) max_label_ = label;
}

template <class M>
void MultiEpsMatcher<M>::ClearMultiEpsLabels() {
  labels_.clear();
  // Clearing the set invalidates pos_, and bounds of -1 make IsMultiEps turn every label away.
  pos_ = labels_.end();
  min_label_ = -1;
  max_label_ = -1;
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_MULTI_EPS_MATCHER_INL_H_
