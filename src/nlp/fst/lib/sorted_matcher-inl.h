// Template bodies of the sorted matcher (sorted_matcher.h).

#ifndef NLP_FST_LIB_SORTED_MATCHER_INL_H_
#define NLP_FST_LIB_SORTED_MATCHER_INL_H_

#include <new>

#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/sorted_matcher.h"

namespace nlp_fst {

// The loop arc defaults to the input-side form (kNoLabel, 0). Output matching swaps the labels.
// Its nextstate is set by SetState.
template <class F>
SortedMatcher<F>::SortedMatcher(const F& fst, MatchType match_type,
                                Label binary_label)
    : fst_(fst.Copy(false)),
      match_type_(match_type),
      binary_label_(binary_label),
      loop_(kNoLabel, 0, Weight::One(), kNoStateId),
      aiter_pool_(1) {
  switch (match_type_) {
    case kMatchInput:
    case kMatchNone:
      break;
    case kMatchOutput:
      loop_.ilabel = 0;
      loop_.olabel = kNoLabel;
      break;
    default:
      FSTERROR() << "SortedMatcher: bad match type";
      match_type_ = kMatchNone;
      error_ = true;
  }
}

template <class F>
SortedMatcher<F>::SortedMatcher(const SortedMatcher& matcher, bool safe)
    : MatcherBase<Arc>(),
      fst_(matcher.fst_->Copy(safe)),
      match_type_(matcher.match_type_),
      binary_label_(matcher.binary_label_),
      loop_(matcher.loop_),
      error_(matcher.error_),
      aiter_pool_(1) {
  // The copy is not on any state. state_ keeps its default kNoStateId, so the next SetState builds
  // a new iterator.
  loop_.nextstate = kNoStateId;
}

template <class F>
SortedMatcher<F>::~SortedMatcher() {
  ReleaseIterator();
  delete fst_;
}

// The iterator was built with placement new in pool storage, so it is destroyed explicitly and its
// storage handed back.
template <class F>
void SortedMatcher<F>::ReleaseIterator() {
  if (aiter_ == nullptr) return;
  using Iterator = ArcIterator<F>;
  aiter_->~Iterator();
  aiter_pool_.Free(aiter_);
  aiter_ = nullptr;
}

// kMatchUnknown results when neither sortedness bit is known, which can happen when test is false.
template <class F>
MatchType SortedMatcher<F>::Type(bool test) const {
  if (match_type_ == kMatchNone) return kMatchNone;
  const uint64_t true_prop =
      match_type_ == kMatchInput ? kInputLabelSorted : kOutputLabelSorted;
  const uint64_t false_prop =
      match_type_ == kMatchInput ? kNotInputLabelSorted : kNotOutputLabelSorted;
  const uint64_t props = fst_->Properties(true_prop | false_prop, test);
  if (props & true_prop) return match_type_;
  if (props & false_prop) return kMatchNone;
  return kMatchUnknown;
}

template <class F>
void SortedMatcher<F>::SetState(StateId s) {
  // A repeated state keeps the current iterator and position.
  if (state_ == s) return;
  state_ = s;
  if (match_type_ == kMatchNone) {
    FSTERROR() << "SortedMatcher: bad match type";
    error_ = true;
  }
  ReleaseIterator();
  aiter_ = new (aiter_pool_.Allocate()) ArcIterator<F>(*fst_, s);
  aiter_->SetFlags(kArcFlagNoCache, kArcFlagNoCache);
  narcs_ = fst_->NumArcs(s);
  loop_.nextstate = s;
}

// In error, nothing is found and no loop is offered. Find(kNoLabel) seeks real epsilon arcs
// without the loop, while Find(0) returns true through the loop even if no arc matches.
template <class F>
bool SortedMatcher<F>::Find(Label label) {
  if (error_) {
    current_loop_ = false;
    match_label_ = kNoLabel;
    return false;
  }
  current_loop_ = label == 0;
  match_label_ = label == kNoLabel ? 0 : label;
  if (Search()) return true;
  return current_loop_;
}

template <class F>
void SortedMatcher<F>::ScanFrom(Label label) {
  current_loop_ = false;
  match_label_ = label;
  if (!error_) Search();
}

template <class F>
bool SortedMatcher<F>::Search() {
  if (aiter_ == nullptr) return false;
  aiter_->SetFlags(SideFlag(), kArcFlagsValue);
  // Because arcs are sorted, the scan stops at the first greater label.
  if (match_label_ < binary_label_) {
    for (aiter_->Reset(); !aiter_->Done(); aiter_->Next()) {
      const Label label = CurrentLabel();
      if (label == match_label_) return true;
      if (label > match_label_) return false;
    }
    return false;
  }
  size_t low = 0;
  size_t high = narcs_;
  while (low < high) {
    const size_t mid = (low + high) / 2;
    aiter_->Seek(mid);
    const Label label = CurrentLabel();
    if (label > match_label_) {
      high = mid;
    } else if (label < match_label_) {
      low = mid + 1;
    } else {
      // Back to the first arc of the run; arcs below low are not looked at.
      for (size_t i = mid; i > low; --i) {
        aiter_->Seek(i - 1);
        if (CurrentLabel() != match_label_) {
          aiter_->Seek(i);
          return true;
        }
      }
      return true;
    }
  }
  // low is the first greater label, or narcs_, where the iterator is Done.
  aiter_->Seek(low);
  return false;
}

template <class F>
bool SortedMatcher<F>::Done() const {
  // A pending loop comes before any arc.
  if (current_loop_) return false;
  if (aiter_ == nullptr || aiter_->Done()) return true;
  aiter_->SetFlags(SideFlag(), kArcFlagsValue);
  return CurrentLabel() != match_label_;
}

template <class F>
const typename SortedMatcher<F>::Arc& SortedMatcher<F>::Value() const {
  if (current_loop_ || aiter_ == nullptr) return loop_;
  // Value needs the whole arc, not just the matched label, so all value flags are set.
  aiter_->SetFlags(kArcFlagsValue, kArcFlagsValue);
  return aiter_->Value();
}

template <class F>
void SortedMatcher<F>::Next() {
  // The loop is consumed first, then the arcs.
  if (current_loop_) {
    current_loop_ = false;
  } else if (aiter_ != nullptr) {
    aiter_->Next();
  }
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_SORTED_MATCHER_INL_H_
