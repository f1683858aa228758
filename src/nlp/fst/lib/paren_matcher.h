// The parenthesis matcher: a sorted matcher over one operand of a
// parenthesis composition that knows the parenthesis labels. With
// kParenList, a search for kNoLabel hands out the open-parenthesis arcs (in
// label order), then the arcs of the registered close parentheses, then the
// real epsilon arcs, so that parenthesis arcs move alone like epsilons.
// With kParenLoop, a search for a parenthesis label answers with a single
// self-loop (the operand stays while the other one moves on the
// parenthesis). Other searches are the sorted matcher's.
//
// The open and close sets each keep a lowest and highest label around
// them; when the range is exactly as large as the set, every label in it is
// a member and the set is not consulted.

#ifndef NLP_FST_LIB_PAREN_MATCHER_H_
#define NLP_FST_LIB_PAREN_MATCHER_H_

#include <cstdint>
#include <set>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/match_type.h"
#include "nlp/fst/lib/sorted_matcher.h"

namespace nlp_fst {

constexpr uint32_t kParenList = 0x1;  // kNoLabel also finds parentheses.
constexpr uint32_t kParenLoop = 0x2;  // A parenthesis label finds a loop.

// A set of parenthesis labels with a range that holds every member.
class ParenLabelSet {
 public:
  // Label 0 is refused by the caller.
  void Add(int label);
  // Keeps the range around the remaining members without searching them.
  void Remove(int label);
  bool Contains(int label) const {
    if (label < low_ || label > high_ || low_ == -1) return false;
    if (high_ - low_ + 1 == static_cast<int>(labels_.size())) return true;
    return labels_.count(label) > 0;
  }
  int low() const { return low_; }
  int high() const { return high_; }
  size_t size() const { return labels_.size(); }

 private:
  std::set<int> labels_;
  int low_ = -1;
  int high_ = -1;
};

template <class F>
class ParenMatcher {
 public:
  using FST = F;
  using Arc = typename F::Arc;
  using Label = typename Arc::Label;
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;

  ParenMatcher(const F& fst, MatchType match_type,
               uint32_t flags = kParenLoop | kParenList);
  // Over a safe copy of the FST whatever safe says, with the same labels;
  // not positioned on any state.
  ParenMatcher(const ParenMatcher& matcher, bool safe = false);

  ParenMatcher& operator=(const ParenMatcher&) = delete;

  ParenMatcher* Copy(bool safe = false) const {
    return new ParenMatcher(*this, safe);
  }

  MatchType Type(bool test) const { return matcher_.Type(test); }
  const F& GetFst() const { return matcher_.GetFst(); }
  uint64_t Properties(uint64_t props) const {
    return matcher_.Properties(props);
  }
  uint32_t Flags() const { return matcher_.Flags(); }

  void SetState(StateId s) {
    matcher_.SetState(s);
    loop_.nextstate = s;
  }
  bool Find(Label label);
  bool Done() const { return done_; }
  const Arc& Value() const { return paren_loop_ ? loop_ : matcher_.Value(); }
  void Next();

  // Label 0 is refused with an error line and changes nothing.
  void AddOpenParen(Label label);
  void AddCloseParen(Label label);
  void RemoveCloseParen(Label label);

  const ParenLabelSet& OpenParens() const { return open_parens_; }
  const ParenLabelSet& CloseParens() const { return close_parens_; }

 private:
  // Label 0 is no parenthesis: logs the error line and says to refuse it.
  static bool RefuseLabel(Label label, const char* kind);
  // Steps the scan forward to the next arc of a member of parens; false
  // when the arcs run out or pass the set's range.
  bool NextParen(const ParenLabelSet& parens);
  // Starts the scan over parens at their lowest label.
  bool ScanParens(const ParenLabelSet& parens) {
    if (parens.low() == -1) return false;
    matcher_.ScanFrom(parens.low());
    return NextParen(parens);
  }
  // Leaves the parenthesis lists for the real epsilon arcs.
  void FindEpsilons() { done_ = !matcher_.Find(kNoLabel); }

  SortedMatcher<F> matcher_;
  MatchType match_type_;
  uint32_t flags_;
  ParenLabelSet open_parens_;
  ParenLabelSet close_parens_;
  bool open_paren_list_ = false;
  bool close_paren_list_ = false;
  bool paren_loop_ = false;
  Arc loop_;
  bool done_ = true;
};

extern template class ParenMatcher<Fst<StdArc>>;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_PAREN_MATCHER_H_
