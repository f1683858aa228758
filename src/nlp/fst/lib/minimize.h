// Minimization of deterministic FSTs, in place.
//
//   AcceptorMinimize(&unweighted_acceptor);
//   Minimize(&deterministic_fst);  // Acceptor or transducer.
//
// AcceptorMinimize merges the equivalent states of a deterministic
// unweighted acceptor: an acyclic one bottom up by state height, a cyclic
// one by partition refinement over the reversed FST. Minimize pushes
// weights (and, for a transducer on Gallic arcs, output labels) toward the
// start, quantizes weights to multiples of 1/1024, encodes label pairs and
// weights into single labels, minimizes the acceptor and decodes it.

#ifndef NLP_FST_LIB_MINIMIZE_H_
#define NLP_FST_LIB_MINIMIZE_H_

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/gallic_fst.h"
#include "nlp/fst/lib/mutable_fst.h"

namespace nlp_fst {

// fst must be input deterministic (not tested). Neither an acceptor nor
// unweighted: "FST is not an unweighted acceptor" and the "error" property,
// fst otherwise unchanged.
template <class Arc>
void AcceptorMinimize(MutableFst<Arc>* fst);

// A nondeterministic fst gets "FST is not deterministic" and the "error"
// property and is otherwise unchanged. Weights are compared within 1/1024.
template <class Arc>
void Minimize(MutableFst<Arc>* fst);

// Instantiated once, in minimize.cc.
extern template void AcceptorMinimize(MutableFst<StdArc>*);
extern template void AcceptorMinimize(MutableFst<LeftGallicArc>*);
extern template void Minimize(MutableFst<StdArc>*);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_MINIMIZE_H_
