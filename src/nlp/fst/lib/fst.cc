// The interfaces and implementation base over the plain arc types.

#include "nlp/fst/lib/fst.h"

#include "nlp/fst/lib/expanded_fst.h"
#include "nlp/fst/lib/mutable_fst.h"

namespace nlp_fst {

// Explicit instantiation definitions for the three plain arc types. They pair with the extern
// template declarations in fst.h, so other translation units use these instances instead of
// compiling their own.
template class StateIteratorBase<StdArc>;
template class StateIteratorBase<LogArc>;
template class StateIteratorBase<Log64Arc>;
template class ArcIteratorBase<StdArc>;
template class ArcIteratorBase<LogArc>;
template class ArcIteratorBase<Log64Arc>;
template class MutableArcIteratorBase<StdArc>;
template class MutableArcIteratorBase<LogArc>;
template class MutableArcIteratorBase<Log64Arc>;
template class FstImpl<StdArc>;
template class FstImpl<LogArc>;
template class FstImpl<Log64Arc>;
template class Fst<StdArc>;
template class Fst<LogArc>;
template class Fst<Log64Arc>;
// ExpandedFst and MutableFst are instantiated here as well, for the same three arc types.
template class ExpandedFst<StdArc>;
template class ExpandedFst<LogArc>;
template class ExpandedFst<Log64Arc>;
template class MutableFst<StdArc>;
template class MutableFst<LogArc>;
template class MutableFst<Log64Arc>;

}  // namespace nlp_fst
