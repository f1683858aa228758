// Depth-first visitation and its visitors over the plain arc types.

#include "nlp/fst/lib/dfs_visit.h"

#include "nlp/fst/lib/dfs_visit-inl.h"
#include "nlp/fst/lib/scc_visitor-inl.h"
#include "nlp/fst/lib/top_order_visitor-inl.h"

namespace nlp_fst {

// SccVisitor instances for StdArc, LogArc and Log64Arc, and DfsVisit with SccVisitor for StdArc
// under the epsilon filter.
NLP_FST_SCC_VISITOR_INSTANCES(, StdArc)
NLP_FST_SCC_VISITOR_INSTANCES(, LogArc)
NLP_FST_SCC_VISITOR_INSTANCES(, Log64Arc)
template void DfsVisit(const Fst<StdArc>&, SccVisitor<StdArc>*,
                       EpsilonArcFilter<StdArc>, bool);

// TopOrderVisitor for StdArc, with DfsVisit under both filters.
template class TopOrderVisitor<StdArc>;
template void DfsVisit(const Fst<StdArc>&, TopOrderVisitor<StdArc>*,
                       AnyArcFilter<StdArc>, bool);
template void DfsVisit(const Fst<StdArc>&, TopOrderVisitor<StdArc>*,
                       EpsilonArcFilter<StdArc>, bool);

}  // namespace nlp_fst
