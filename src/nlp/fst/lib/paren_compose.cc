// The parenthesis matcher and the parenthesis compositions on tropical
// arcs.

#include "nlp/fst/lib/cache-inl.h"
#include "nlp/fst/lib/compose_filter-inl.h"
#include "nlp/fst/lib/compose_fst-inl.h"
#include "nlp/fst/lib/mpdt_stack-inl.h"
#include "nlp/fst/lib/paren_filter-inl.h"
#include "nlp/fst/lib/paren_filter.h"
#include "nlp/fst/lib/paren_matcher-inl.h"
#include "nlp/fst/lib/pdt_stack-inl.h"

namespace nlp_fst {

// The first label sets both bounds, because -1 marks an empty set; later labels only widen the
// range, and a duplicate changes nothing.
void ParenLabelSet::Add(int label) {
  labels_.insert(label);
  if (low_ == -1 || label < low_) low_ = label;
  if (high_ == -1 || label > high_) high_ = label;
}

// The bound moves by one, not to the next member, so the range can cover non-members: {3,5,9}
// without 3 has low 4. Contains then falls back to the set, because the range is larger than the
// set.
void ParenLabelSet::Remove(int label) {
  labels_.erase(label);
  if (labels_.empty()) {
    low_ = -1;
    high_ = -1;
  } else if (label == low_) {
    low_ = label + 1;
  } else if (label == high_) {
    high_ = label - 1;
  }
}

// Explicit instantiations for the standard arc, matching the extern declarations in the headers,
// so that other translation units use these bodies.
template class PdtStack<int, int>;
template class MPdtStack<int, int>;
template class ParenMatcher<Fst<StdArc>>;
template class SequenceComposeFilter<StdParenMatcher>;
template class internal::ParenFilterBase<StdParenInnerFilter,
                                         PdtStack<int, int>>;
template class internal::ParenFilterBase<StdParenInnerFilter,
                                         MPdtStack<int, int>>;
template class ComposeFstImpl<
    DefaultCacheStore<StdArc>, StdParenFilter,
    GenericComposeStateTable<StdArc, ParenFilterState>>;
template class ComposeFstImpl<
    DefaultCacheStore<StdArc>, StdMPdtParenFilter,
    GenericComposeStateTable<StdArc, ParenFilterState>>;

}  // namespace nlp_fst
