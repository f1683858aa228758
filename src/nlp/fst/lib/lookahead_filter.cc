// The two look-ahead composition stacks over the look-ahead holders of
// tropical arcs, and their lazy compositions.

#include "nlp/fst/lib/lookahead_filter.h"

#include "nlp/fst/lib/cache-inl.h"
#include "nlp/fst/lib/compose_filter-inl.h"
#include "nlp/fst/lib/compose_fst-inl.h"
#include "nlp/fst/lib/lookahead_filter-inl.h"

namespace nlp_fst {

template class SequenceComposeFilter<LookAheadHolder>;
template class AltSequenceComposeFilter<LookAheadHolder>;
NLP_FST_LOOKAHEAD_STACK_INSTANCE(, SequenceComposeFilter)
NLP_FST_LOOKAHEAD_STACK_INSTANCE(, AltSequenceComposeFilter)

}  // namespace nlp_fst
