// The matcher of the look-ahead grammar types: finds arcs as the sorted
// matcher it wraps and answers the look-ahead questions from label
// reachability (label_reachable.h).
//
// kFlags is kInputLookAheadMatcherFlags (0xED0) or
// kOutputLookAheadMatcherFlags (0xEE0). The matcher looks ahead only when
// it has reachability: from data given for its match type's side, or,
// without data, computed from the FST when the match type is the side its
// flag word serves. Otherwise it is a plain sorted matcher reporting flags
// 0 and answering every look-ahead with true.

#ifndef NLP_FST_LIB_LABEL_LOOKAHEAD_MATCHER_H_
#define NLP_FST_LIB_LABEL_LOOKAHEAD_MATCHER_H_

#include <cstdint>
#include <memory>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/label_reachable.h"
#include "nlp/fst/lib/lookahead_matcher.h"
#include "nlp/fst/lib/sorted_matcher.h"

namespace nlp_fst {

template <class F, uint32_t kFlags>
class LabelLookAheadMatcher : public LookAheadMatcherBase<StdArc> {
 public:
  using FST = F;
  using Arc = StdArc;
  using Label = Arc::Label;
  using StateId = Arc::StateId;
  using Weight = Arc::Weight;
  using Data = LabelReachable::Data;

  // Looks ahead with data when it serves match_type's side. Without data,
  // computes reachability from fst only when compute is set (building a
  // look-ahead FST) and match_type is the side of the flag word.
  LabelLookAheadMatcher(const F& fst, MatchType match_type,
                        Data* data = nullptr, bool compute = false)
      : matcher_(fst, match_type), match_type_(match_type) {
    if (data != nullptr) {
      if (data->ReachInput() == (match_type == kMatchInput)) {
        reachable_.reset(new LabelReachable(data));
      }
    } else if (!compute) {
      return;
    } else if ((kFlags & kMatcherLookAheadInput) && match_type == kMatchInput) {
      reachable_.reset(new LabelReachable(fst, true));
    } else if ((kFlags & kMatcherLookAheadOutput) &&
               match_type != kMatchInput) {
      reachable_.reset(new LabelReachable(fst, false));
    }
  }

  LabelLookAheadMatcher(const LabelLookAheadMatcher& matcher, bool safe)
      : matcher_(matcher.matcher_, safe),
        match_type_(matcher.match_type_),
        lfst_(matcher.lfst_),
        reachable_(matcher.reachable_
                       ? new LabelReachable(*matcher.reachable_, safe)
                       : nullptr) {}

  LabelLookAheadMatcher& operator=(const LabelLookAheadMatcher&) = delete;

  LabelLookAheadMatcher* Copy(bool safe = false) const override {
    return new LabelLookAheadMatcher(*this, safe);
  }
  MatchType Type(bool test) const override { return matcher_.Type(test); }
  const F& GetFst() const override { return matcher_.GetFst(); }
  uint64_t Properties(uint64_t props) const override {
    uint64_t out = matcher_.Properties(props);
    if (reachable_ && reachable_->Error()) out |= kError;
    return out;
  }
  uint32_t Flags() const override {
    if (!reachable_) return matcher_.Flags();
    return matcher_.Flags() | kFlags |
           (reachable_->GetData()->ReachInput() ? kMatcherLookAheadInput
                                                : kMatcherLookAheadOutput);
  }

  void InitLookAheadFst(const Fst<Arc>& fst, bool copy = false) override {
    lfst_ = &fst;
    if (reachable_) {
      // The other operand is scanned on the side opposite to this
      // matcher's own match type.
      reachable_->ReachInit(fst, match_type_ == kMatchOutput, copy);
    }
  }

  // The reachability data, or null without look-ahead.
  Data* ReachabilityData() const {
    return reachable_ ? reachable_->GetData() : nullptr;
  }

 private:
  void SetState_(StateId s) override {
    if (s == s_) return;
    s_ = s;
    matcher_state_set_ = false;
    reach_state_set_ = false;
  }
  bool Find_(Label label) override {
    if (!matcher_state_set_) {
      matcher_.SetState(s_);
      matcher_state_set_ = true;
    }
    return matcher_.Find(label);
  }
  bool Done_() const override { return matcher_.Done(); }
  const Arc& Value_() const override { return matcher_.Value(); }
  void Next_() override { matcher_.Next(); }

  bool LookAheadLabel_(Label label) const override {
    if (label == 0 || !reachable_) return true;
    if (!reach_state_set_) {
      reachable_->SetState(s_, kNoStateId);
      reach_state_set_ = true;
    }
    return reachable_->Reach(label);
  }

  bool LookAheadFst_(const Fst<Arc>& fst, StateId s) override {
    if (&fst != lfst_) InitLookAheadFst(fst, false);
    SetLookAheadWeight(Weight::One());
    ClearLookAheadPrefix();
    if (!reachable_) return true;
    reachable_->SetState(s_, s);
    reach_state_set_ = true;
    if (reachable_->Error()) return false;
    ArcIterator<Fst<Arc>> aiter(fst, s);
    aiter.SetFlags(kArcFlagNoCache, kArcFlagNoCache);
    const bool reach_arc =
        reachable_->Reach(&aiter, 0, static_cast<int>(lfst_->NumArcs(s)), true);
    const Weight final_weight = lfst_->Final(s);
    const bool reach_final =
        final_weight != Weight::Zero() && reachable_->ReachFinal();
    if (reach_arc) {
      if (reachable_->EndReached() - reachable_->FirstReached() == 1 &&
          !reach_final) {
        aiter.Seek(reachable_->FirstReached());
        SetLookAheadPrefix(aiter.Value());
      } else {
        SetLookAheadWeight(reachable_->ReachedWeight());
      }
    }
    if (reach_final) {
      SetLookAheadWeight(reach_arc ? Plus(LookAheadWeight(), final_weight)
                                   : final_weight);
    }
    return reach_arc || reach_final;
  }

  SortedMatcher<F> matcher_;
  MatchType match_type_;
  const Fst<Arc>* lfst_ = nullptr;
  std::unique_ptr<LabelReachable> reachable_;
  StateId s_ = kNoStateId;
  bool matcher_state_set_ = false;
  mutable bool reach_state_set_ = false;
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_LABEL_LOOKAHEAD_MATCHER_H_
