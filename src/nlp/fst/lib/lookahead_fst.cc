// The look-ahead FST classes and their matchers.

#include "nlp/fst/lib/lookahead_fst.h"

#include "nlp/fst/lib/add_on-inl.h"
#include "nlp/fst/lib/compact_fst-inl.h"

namespace nlp_fst {

// Built once on first use and never freed, so the reference stays valid at any time. The name is
// the wrapped compact type's name plus the side suffix.
template <class IL, class OL, bool kInput>
const std::string& LookAheadFstName<IL, OL, kInput>::Name() {
  static const std::string* const name = new std::string(
      StdLabelDensifyingShrunkArrayFst<IL, OL>::Impl::TypeName() +
      (kInput ? "_ilabel_lookahead" : "_olabel_lookahead"));
  return *name;
}

template class LookAheadMatcherBase<StdArc>;
template class LookAheadMatcher<StdArc>;

NLP_FST_ALL_LOOKAHEAD_INSTANCES()

}  // namespace nlp_fst
