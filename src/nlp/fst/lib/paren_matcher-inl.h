// Template bodies of the parenthesis matcher (paren_matcher.h).

#ifndef NLP_FST_LIB_PAREN_MATCHER_INL_H_
#define NLP_FST_LIB_PAREN_MATCHER_INL_H_

#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/paren_matcher.h"
#include "nlp/fst/lib/sorted_matcher-inl.h"

namespace nlp_fst {

// The loop has kNoLabel on the matched side and 0 on the other: for input matching the input label
// is kNoLabel and the output 0, swapped for output matching. FilterArc recognises the staying
// operand by that kNoLabel. SetState fills in the loop's nextstate.
template <class F>
ParenMatcher<F>::ParenMatcher(const F& fst, MatchType match_type,
                              uint32_t flags)
    : matcher_(fst, match_type, 1),
      match_type_(match_type),
      flags_(flags),
      loop_(kNoLabel, 0, Weight::One(), kNoStateId) {
  if (match_type_ == kMatchOutput) {
    loop_.ilabel = 0;
    loop_.olabel = kNoLabel;
  }
}

// The inner sorted matcher is always copied with safe true. The loop's target is cleared, so the
// copy needs SetState before any Find.
template <class F>
ParenMatcher<F>::ParenMatcher(const ParenMatcher& matcher, bool safe)
    : matcher_(matcher.matcher_, true),
      match_type_(matcher.match_type_),
      flags_(matcher.flags_),
      open_parens_(matcher.open_parens_),
      close_parens_(matcher.close_parens_),
      loop_(matcher.loop_) {
  (void)safe;
  loop_.nextstate = kNoStateId;
}

template <class F>
bool ParenMatcher<F>::RefuseLabel(Label label, const char* kind) {
  // Only label 0 is refused.
  if (label != 0) return false;
  FSTERROR() << "ParenMatcher: Bad " << kind << " paren label: 0";
  return true;
}

template <class F>
void ParenMatcher<F>::AddOpenParen(Label label) {
  if (!RefuseLabel(label, "open")) open_parens_.Add(label);
}

template <class F>
void ParenMatcher<F>::AddCloseParen(Label label) {
  if (!RefuseLabel(label, "close")) close_parens_.Add(label);
}

template <class F>
void ParenMatcher<F>::RemoveCloseParen(Label label) {
  if (!RefuseLabel(label, "close")) close_parens_.Remove(label);
}

template <class F>
bool ParenMatcher<F>::Find(Label label) {
  // Every search clears the list and loop modes, so a Find never continues the previous one.
  open_paren_list_ = false;
  close_paren_list_ = false;
  paren_loop_ = false;
  done_ = false;
  // A kNoLabel search gives the open arcs first, or the close arcs if there are no open ones. The
  // epsilons come after both lists through Next, or straight from the sorted matcher below when
  // the state has no parenthesis arc.
  if (label == kNoLabel && (flags_ & kParenList)) {
    if (ScanParens(open_parens_)) {
      open_paren_list_ = true;
      return true;
    }
    if (ScanParens(close_parens_)) {
      close_paren_list_ = true;
      return true;
    }
  }
  // The test label > 0 keeps kNoLabel and epsilon out. With the flag set, a parenthesis label
  // always yields the loop alone, even when the state has a real arc with that label.
  if (label > 0 && (flags_ & kParenLoop) &&
      (open_parens_.Contains(label) || close_parens_.Contains(label))) {
    paren_loop_ = true;
    return true;
  }
  if (matcher_.Find(label)) return true;
  // Done is true after a failed search.
  done_ = true;
  return false;
}

template <class F>
bool ParenMatcher<F>::NextParen(const ParenLabelSet& parens) {
  // The arcs are sorted by label, so passing the set's high ends the scan early; non-members at or
  // below high are skipped.
  for (; !matcher_.ScanDone(); matcher_.ScanNext()) {
    const Label label = matcher_.ScanLabel();
    if (label > parens.high()) return false;
    if (parens.Contains(label)) return true;
  }
  return false;
}

template <class F>
void ParenMatcher<F>::Next() {
  // The loop is a single match.
  if (paren_loop_) {
    paren_loop_ = false;
    done_ = true;
  } else if (open_paren_list_) {
    matcher_.ScanNext();
    if (NextParen(open_parens_)) return;
    open_paren_list_ = false;
    // After the last open arc, the close list starts over from its lowest label, and after it come
    // the epsilons.
    if (ScanParens(close_parens_)) {
      close_paren_list_ = true;
      return;
    }
    FindEpsilons();
  } else if (close_paren_list_) {
    matcher_.ScanNext();
    if (NextParen(close_parens_)) return;
    close_paren_list_ = false;
    FindEpsilons();
  } else {
    // Ordinary searches are the sorted matcher's.
    matcher_.Next();
    done_ = matcher_.Done();
  }
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_PAREN_MATCHER_INL_H_
