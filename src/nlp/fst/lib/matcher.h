// The matcher holder of composition: owns one MatcherBase over an FST, the
// FST's own matcher when it offers one (InitMatcher) and otherwise a sorted
// matcher with binary-search threshold 1, and forwards every operation.

#ifndef NLP_FST_LIB_MATCHER_H_
#define NLP_FST_LIB_MATCHER_H_

#include <cstdint>

#include "nlp/fst/lib/match_type.h"
#include "nlp/fst/lib/matcher_base.h"
#include "nlp/fst/lib/sorted_matcher.h"

namespace nlp_fst {

template <class F>
class Matcher {
 public:
  using FST = F;
  using Arc = typename F::Arc;
  using Label = typename Arc::Label;
  using StateId = typename Arc::StateId;

  Matcher(const F& fst, MatchType match_type) {
    base_ = fst.InitMatcher(match_type);
    if (base_ == nullptr) base_ = new SortedMatcher<F>(fst, match_type, 1);
  }
  // Holds a copy of matcher's base matcher made with safe.
  Matcher(const Matcher& matcher, bool safe = false)
      : base_(matcher.base_->Copy(safe)) {}
  // Takes ownership of base.
  explicit Matcher(MatcherBase<Arc>* base) : base_(base) {}
  ~Matcher() { delete base_; }

  Matcher& operator=(const Matcher&) = delete;

  Matcher* Copy(bool safe = false) const { return new Matcher(*this, safe); }

  MatchType Type(bool test) const { return base_->Type(test); }
  void SetState(StateId s) { base_->SetState(s); }
  bool Find(Label label) { return base_->Find(label); }
  bool Done() const { return base_->Done(); }
  const Arc& Value() const { return base_->Value(); }
  void Next() { base_->Next(); }
  const F& GetFst() const { return base_->GetFst(); }
  uint64_t Properties(uint64_t props) const { return base_->Properties(props); }
  uint32_t Flags() const { return base_->Flags(); }

 private:
  MatcherBase<Arc>* base_;
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_MATCHER_H_
