// The sorted matchers over the generic FST interface.

#include "nlp/fst/lib/sorted_matcher.h"

#include "nlp/fst/lib/sorted_matcher-inl.h"

namespace nlp_fst {

template class SortedMatcher<Fst<StdArc>>;
template class SortedMatcher<Fst<LogArc>>;

}  // namespace nlp_fst
