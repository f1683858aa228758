// Trimming: Connect deletes, in place, every state that is not on a path from
// the start state to a final state, renumbering the rest densely in their
// old order, and sets the "accessible" and "coaccessible" bits. An FST
// without a start state is left as it is, without either bit.

#ifndef NLP_FST_LIB_CONNECT_H_
#define NLP_FST_LIB_CONNECT_H_

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/gallic_fst.h"
#include "nlp/fst/lib/mutable_fst.h"

namespace nlp_fst {

template <class Arc>
void Connect(MutableFst<Arc>* fst);

// Instantiated once, in connect.cc.
extern template void Connect(MutableFst<StdArc>*);
extern template void Connect(MutableFst<LeftGallicArc>*);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_CONNECT_H_
