// The sorted matcher: finds the arcs of a state with a given label on one
// side (input or output) of an FST whose arcs are sorted by that label.
//
// The first arc with the label is found by binary search (labels at or above
// the threshold, 1 throughout the program) or by a scan from the first arc
// (epsilon); the run of arcs with that label is then handed out in stored
// order. Find(0) yields the implicit self-loop first: (kNoLabel, 0, One, s)
// when matching input labels, (0, kNoLabel, One, s) when matching output
// labels.
//
// SortedMatcher<F> reads F through F's own ArcIterator: over the generic
// Fst interface (used for any FST that offers no matcher of its own) and
// over each compact FST type, whose iterator decodes compact elements in
// place. The iterator's storage comes from a pool of one object per block,
// so a change of state reuses it. Unsorted arcs are not detected: callers
// learn sortedness through Type().
//
// A match type other than input, output or none is a library error ("bad
// match type"): fatal while fst_error_fatal is set, otherwise the matcher
// goes on with match type none, finds nothing and reports the error
// property.

#ifndef NLP_FST_LIB_SORTED_MATCHER_H_
#define NLP_FST_LIB_SORTED_MATCHER_H_

#include <cstddef>
#include <cstdint>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/match_type.h"
#include "nlp/fst/lib/matcher_base.h"
#include "nlp/fst/lib/memory.h"

namespace nlp_fst {

template <class F>
class SortedMatcher : public MatcherBase<typename F::Arc> {
 public:
  using FST = F;
  using Arc = typename F::Arc;
  using Label = typename Arc::Label;
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;

  // Keeps its own shallow copy of fst. Labels below binary_label are found
  // by a linear scan, the others by binary search.
  SortedMatcher(const F& fst, MatchType match_type, Label binary_label = 1);
  // A matcher over matcher's FST copied with safe, with the same match
  // type, threshold, loop arc and error flag, not positioned on any state.
  SortedMatcher(const SortedMatcher& matcher, bool safe = false);
  ~SortedMatcher() override;

  SortedMatcher& operator=(const SortedMatcher&) = delete;

  SortedMatcher* Copy(bool safe = false) const override {
    return new SortedMatcher(*this, safe);
  }
  MatchType Type(bool test) const override;
  const F& GetFst() const override { return *fst_; }
  uint64_t Properties(uint64_t props) const override {
    return props | (error_ ? kError : 0);
  }

  void SetState(StateId s);
  bool Find(Label label);
  bool Done() const;
  const Arc& Value() const;
  void Next();

  // Scanning, for matchers that hand out a range of labels (the
  // parenthesis matcher): ScanFrom positions the iterator on the first arc
  // whose matched-side label is at least label, without the implicit loop;
  // ScanDone, ScanLabel and ScanNext then walk the arcs in order whatever
  // their labels, and Value gives the arc. A matcher in error scans
  // nothing.
  void ScanFrom(Label label);
  bool ScanDone() const {
    return error_ || aiter_ == nullptr || aiter_->Done();
  }
  Label ScanLabel() const {
    aiter_->SetFlags(SideFlag(), kArcFlagsValue);
    return CurrentLabel();
  }
  void ScanNext() { aiter_->Next(); }

  // The search proper, run by Find once it has set the label sought:
  // positions the iterator on the first arc with that label; false (the
  // iterator on the first arc with a greater label, or at the end) when
  // there is none.
  bool Search();

 private:
  // The matched side's label of the arc at the iterator.
  Label CurrentLabel() const {
    const Arc& arc = aiter_->Value();
    return match_type_ == kMatchInput ? arc.ilabel : arc.olabel;
  }
  uint32_t SideFlag() const {
    return match_type_ == kMatchInput ? kArcFlagILabel : kArcFlagOLabel;
  }
  // Destroys the iterator and gives its storage back to the pool.
  void ReleaseIterator();

  void SetState_(StateId s) override { SetState(s); }
  bool Find_(Label label) override { return Find(label); }
  bool Done_() const override { return Done(); }
  const Arc& Value_() const override { return Value(); }
  void Next_() override { Next(); }

  F* fst_;
  StateId state_ = kNoStateId;
  ArcIterator<F>* aiter_ = nullptr;
  MatchType match_type_;
  Label binary_label_;
  Label match_label_ = kNoLabel;
  size_t narcs_ = 0;
  Arc loop_;
  bool current_loop_ = false;
  bool error_ = false;
  MemoryPool<ArcIterator<F>> aiter_pool_;
};

// Instantiated once, in sorted_matcher.cc; the instances over compact FSTs
// are made with their FSTs.
extern template class SortedMatcher<Fst<StdArc>>;
extern template class SortedMatcher<Fst<LogArc>>;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_SORTED_MATCHER_H_
