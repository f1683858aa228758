// Minimization, instantiated for the arcs the system uses.

#include "nlp/fst/lib/minimize.h"

#include "nlp/fst/lib/minimize-inl.h"

namespace nlp_fst {

template void AcceptorMinimize(MutableFst<StdArc>*);
template void AcceptorMinimize(MutableFst<LeftGallicArc>*);
template void Minimize(MutableFst<StdArc>*);

}  // namespace nlp_fst
