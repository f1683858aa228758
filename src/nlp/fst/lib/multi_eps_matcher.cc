// The multi-epsilon matcher over the look-ahead holder of tropical arcs.

#include "nlp/fst/lib/multi_eps_matcher.h"

#include "nlp/fst/lib/multi_eps_matcher-inl.h"

namespace nlp_fst {

template class MultiEpsMatcher<LookAheadMatcher<StdArc>>;

}  // namespace nlp_fst
