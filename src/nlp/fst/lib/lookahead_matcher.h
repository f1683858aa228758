// Look-ahead matchers: the flags a matcher reports, the interface of a
// matcher that can look ahead (LookAheadMatcherBase), the holder through
// which composition uses any operand's matcher (LookAheadMatcher), and the
// choice of the operand to look ahead on (LookAheadMatchType).

#ifndef NLP_FST_LIB_LOOKAHEAD_MATCHER_H_
#define NLP_FST_LIB_LOOKAHEAD_MATCHER_H_

#include <cstdint>
#include <memory>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/match_type.h"
#include "nlp/fst/lib/matcher_base.h"
#include "nlp/fst/lib/sorted_matcher.h"

namespace nlp_fst {

constexpr uint32_t kMatcherLookAheadInput = 0x10;
constexpr uint32_t kMatcherLookAheadOutput = 0x20;
constexpr uint32_t kMatcherPushWeights = 0x40;
constexpr uint32_t kMatcherPushLabels = 0x80;
constexpr uint32_t kMatcherLookAheadLabels = 0x100;
constexpr uint32_t kMatcherLookAheadEpsilons = 0x200;
constexpr uint32_t kMatcherPushFromEpsilonsOnly = 0x400;
// Carried by the look-ahead types' flag words; read by no code.
constexpr uint32_t kMatcherKeepLabelMap = 0x800;

// The flag words of the input and output label look-ahead matchers.
constexpr uint32_t kInputLookAheadMatcherFlags =
    kMatcherLookAheadInput | kMatcherPushWeights | kMatcherPushLabels |
    kMatcherLookAheadEpsilons | kMatcherPushFromEpsilonsOnly |
    kMatcherKeepLabelMap;  // 0xED0
constexpr uint32_t kOutputLookAheadMatcherFlags =
    kMatcherLookAheadOutput | kMatcherPushWeights | kMatcherPushLabels |
    kMatcherLookAheadEpsilons | kMatcherPushFromEpsilonsOnly |
    kMatcherKeepLabelMap;  // 0xEE0

// A matcher that can also tell, before composing, whether a state of the
// other operand can still be matched, and which weight or one-arc prefix
// to push. Every matcher whose Flags carry kMatcherLookAheadInput or
// kMatcherLookAheadOutput implements it.
template <class A>
class LookAheadMatcherBase : public MatcherBase<A> {
 public:
  using Label = typename A::Label;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;

  // Binds the other operand.
  virtual void InitLookAheadFst(const Fst<A>& fst, bool copy = false) = 0;

  bool LookAheadLabel(Label label) const { return LookAheadLabel_(label); }
  bool LookAheadFst(const Fst<A>& fst, StateId s) {
    return LookAheadFst_(fst, s);
  }

  // The weight left by the last LookAheadFst.
  const Weight& LookAheadWeight() const { return weight_; }
  // Whether the last LookAheadFst left a one-arc prefix, copied to *arc.
  bool LookAheadPrefix(A* arc) const {
    if (prefix_arc_.nextstate == kNoStateId) return false;
    *arc = prefix_arc_;
    return true;
  }

 protected:
  LookAheadMatcherBase()
      : weight_(Weight::One()),
        prefix_arc_(kNoLabel, kNoLabel, Weight::One(), kNoStateId) {}

  void SetLookAheadWeight(const Weight& w) { weight_ = w; }
  void SetLookAheadPrefix(const A& arc) { prefix_arc_ = arc; }
  void ClearLookAheadPrefix() { prefix_arc_.nextstate = kNoStateId; }

 private:
  virtual bool LookAheadLabel_(Label label) const = 0;
  virtual bool LookAheadFst_(const Fst<A>& fst, StateId s) = 0;

  Weight weight_;
  A prefix_arc_;
};

// Holds an operand's matcher: its own (InitMatcher) or a sorted matcher
// over the generic interface. The look-ahead operations pass to the matcher
// when its flags promise them; otherwise they log and answer "go on".
template <class A>
class LookAheadMatcher {
 public:
  using Arc = A;
  using FST = Fst<A>;
  using Label = typename A::Label;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;

  LookAheadMatcher(const Fst<A>& fst, MatchType match_type)
      : base_(fst.InitMatcher(match_type)) {
    if (base_ == nullptr) {
      base_.reset(new SortedMatcher<Fst<A>>(fst, match_type));
    }
  }
  LookAheadMatcher(const LookAheadMatcher& matcher, bool safe = false)
      : base_(matcher.base_->Copy(safe)), lookahead_(matcher.lookahead_) {}

  LookAheadMatcher& operator=(const LookAheadMatcher&) = delete;

  LookAheadMatcher* Copy(bool safe = false) const {
    return new LookAheadMatcher(*this, safe);
  }

  MatchType Type(bool test) const { return base_->Type(test); }
  uint32_t Flags() const { return base_->Flags(); }
  const Fst<A>& GetFst() const { return base_->GetFst(); }
  uint64_t Properties(uint64_t props) const { return base_->Properties(props); }
  void SetState(StateId s) { base_->SetState(s); }
  bool Find(Label label) { return base_->Find(label); }
  bool Done() const { return base_->Done(); }
  const A& Value() const { return base_->Value(); }
  void Next() { base_->Next(); }

  // Whether the held matcher looks ahead; logs when it does not.
  bool LookAheadCheck() const {
    if (!lookahead_) {
      lookahead_ = (base_->Flags() &
                    (kMatcherLookAheadInput | kMatcherLookAheadOutput)) != 0;
      if (!lookahead_) {
        FSTERROR() << "LookAheadMatcher: No look-ahead matcher defined";
      }
    }
    return lookahead_;
  }

  void InitLookAheadFst(const Fst<A>& fst, bool copy = false) {
    if (LookAheadCheck()) LookAhead()->InitLookAheadFst(fst, copy);
  }
  bool LookAheadFst(const Fst<A>& fst, StateId s) {
    return LookAheadCheck() ? LookAhead()->LookAheadFst(fst, s) : true;
  }
  bool LookAheadLabel(Label label) const {
    return LookAheadCheck() ? LookAhead()->LookAheadLabel(label) : true;
  }
  Weight LookAheadWeight() const {
    return LookAheadCheck() ? LookAhead()->LookAheadWeight() : Weight::One();
  }
  bool LookAheadPrefix(A* arc) const {
    return LookAheadCheck() && LookAhead()->LookAheadPrefix(arc);
  }

  MatcherBase<A>* GetMatcher() const { return base_.get(); }

 private:
  LookAheadMatcherBase<A>* LookAhead() const {
    return static_cast<LookAheadMatcherBase<A>*>(base_.get());
  }

  std::unique_ptr<MatcherBase<A>> base_;
  mutable bool lookahead_ = false;
};

// The side to look ahead on in a composition of two operands, from holder
// 1 (operand 1 on output labels) and holder 2 (operand 2 on input labels):
// kMatchOutput, kMatchInput or kMatchNone. A side known without a test
// wins over one that needs a test; operand 1 wins a tie.
template <class M1, class M2>
MatchType LookAheadMatchType(const M1& m1, const M2& m2) {
  const MatchType type1 = m1.Type(false);
  if (type1 == kMatchOutput && (m1.Flags() & kMatcherLookAheadOutput)) {
    return kMatchOutput;
  }
  const MatchType type2 = m2.Type(false);
  if (type2 == kMatchInput && (m2.Flags() & kMatcherLookAheadInput)) {
    return kMatchInput;
  }
  if ((m1.Flags() & kMatcherLookAheadOutput) && m1.Type(true) == kMatchOutput) {
    return kMatchOutput;
  }
  if ((m2.Flags() & kMatcherLookAheadInput) && m2.Type(true) == kMatchInput) {
    return kMatchInput;
  }
  return kMatchNone;
}

extern template class LookAheadMatcherBase<StdArc>;
extern template class LookAheadMatcher<StdArc>;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_LOOKAHEAD_MATCHER_H_
