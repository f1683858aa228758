// A matcher wrapper that gives a small, changing set of labels (the
// multi-epsilon labels) the behaviour of extra non-consuming labels:
//
// - with kMultiEpsTreatAsEpsilon, Find(kNoLabel) first hands out the arcs
//   of each multi-epsilon label (increasing labels) and then the wrapped
//   matcher's own kNoLabel answer;
// - with kMultiEpsSelfLoop, Find of a multi-epsilon label answers with one
//   implicit self-loop, so the matched operand stays where it is.
//
// The look-ahead composition filters keep the pending pushed label in two of
// them, one per operand.

#ifndef NLP_FST_LIB_MULTI_EPS_MATCHER_H_
#define NLP_FST_LIB_MULTI_EPS_MATCHER_H_

#include <cstdint>
#include <set>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/lookahead_matcher.h"
#include "nlp/fst/lib/match_type.h"

namespace nlp_fst {

constexpr uint32_t kMultiEpsTreatAsEpsilon = 0x1;
constexpr uint32_t kMultiEpsSelfLoop = 0x2;

// M is the wrapped matcher holder (LookAheadMatcher).
template <class M>
class MultiEpsMatcher {
 public:
  using Matcher = M;
  using FST = typename M::FST;
  using Arc = typename M::Arc;
  using Label = typename Arc::Label;
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;

  // Without a matcher, makes a holder over fst and owns it; a given matcher
  // is never owned, whatever own_matcher says.
  MultiEpsMatcher(const FST& fst, MatchType match_type, uint32_t flags,
                  M* matcher = nullptr, bool own_matcher = true);
  // A copy over a new holder copied from other's (always owned).
  MultiEpsMatcher(const MultiEpsMatcher& other, bool safe = false);
  ~MultiEpsMatcher();

  MultiEpsMatcher& operator=(const MultiEpsMatcher&) = delete;

  MatchType Type(bool test) const { return matcher_->Type(test); }
  uint32_t Flags() const { return matcher_->Flags(); }
  const FST& GetFst() const { return matcher_->GetFst(); }
  uint64_t Properties(uint64_t props) const {
    return matcher_->Properties(props);
  }
  uint32_t MultiEpsFlags() const { return flags_; }

  void SetState(StateId s) {
    matcher_->SetState(s);
    loop_.nextstate = s;
  }
  bool Find(Label label);
  bool Done() const { return done_; }
  const Arc& Value() const { return loop_pending_ ? loop_ : matcher_->Value(); }
  void Next();

  // Adds a label (not 0: logs and leaves the set unchanged).
  void AddMultiEpsLabel(Label label);
  void ClearMultiEpsLabels();

  M* GetMatcher() const { return matcher_; }

 private:
  bool IsMultiEps(Label label) const {
    if (min_label_ == -1 || label < min_label_ || label > max_label_) {
      return false;
    }
    return labels_.count(label) > 0;
  }

  M* matcher_;
  uint32_t flags_;
  bool own_matcher_;
  std::set<Label> labels_;
  Label min_label_ = -1;
  Label max_label_ = -1;
  typename std::set<Label>::const_iterator pos_;
  bool loop_pending_ = false;
  Arc loop_;
  bool done_ = true;
};

extern template class MultiEpsMatcher<LookAheadMatcher<StdArc>>;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_MULTI_EPS_MATCHER_H_
