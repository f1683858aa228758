// The abstract matcher: finds, at one state of an FST, the arcs that carry a
// given label on one side.
//
// Calling order: SetState(s), then Find(label), then Value() and Next() while
// Done() is false. Find may be repeated at the same state. Searching for
// label 0 also yields an implicit epsilon self-loop first, the move in which
// this FST stays where it is while the other side of a composition takes an
// epsilon arc; searching for kNoLabel yields the real epsilon arcs only.
//
// Fst::InitMatcher hands out a matcher of the FST's own kind, or null; the
// caller owns it.

#ifndef NLP_FST_LIB_MATCHER_BASE_H_
#define NLP_FST_LIB_MATCHER_BASE_H_

#include <cstdint>

#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/match_type.h"

namespace nlp_fst {

template <class A>
class MatcherBase {
 public:
  using Arc = A;
  using Label = typename A::Label;
  using StateId = typename A::StateId;

  virtual ~MatcherBase() {}

  // A new matcher of the same kind and match type, not positioned on any
  // state; with safe, one that shares nothing mutable with this one.
  virtual MatcherBase* Copy(bool safe = false) const = 0;
  // The side matched on, kMatchNone when matching is impossible, or
  // kMatchUnknown when that is not known without test.
  virtual MatchType Type(bool test) const = 0;
  virtual const Fst<A>& GetFst() const = 0;
  // The FST properties props as this matcher changes them (the error bit).
  virtual uint64_t Properties(uint64_t props) const = 0;
  // Matcher flags; none by default.
  virtual uint32_t Flags() const { return 0; }

  void SetState(StateId s) { SetState_(s); }
  bool Find(Label label) { return Find_(label); }
  bool Done() const { return Done_(); }
  const A& Value() const { return Value_(); }
  void Next() { Next_(); }

 private:
  virtual void SetState_(StateId s) = 0;
  virtual bool Find_(Label label) = 0;
  virtual bool Done_() const = 0;
  virtual const A& Value_() const = 0;
  virtual void Next_() = 0;
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_MATCHER_BASE_H_
