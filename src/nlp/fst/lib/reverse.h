// The reversal of an FST: every successful path of ifst, read backwards, is a
// path of ofst. ofst's state 0 is a new start state with an epsilon arc,
// weighted by the final weight, to every final state of ifst; state s of
// ifst is state s + 1 of ofst; ifst's start state becomes final with weight
// One. Weights are reversed (the tropical weight is its own reverse).
//
//   VectorFst<StdReverseArc> reversed;
//   Reverse(fst, &reversed);

#ifndef NLP_FST_LIB_REVERSE_H_
#define NLP_FST_LIB_REVERSE_H_

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/gallic_fst.h"
#include "nlp/fst/lib/mutable_fst.h"

namespace nlp_fst {

// RevArc is ReverseArc<Arc> or an arc with the same fields and reversed
// weight type. ofst's earlier content is deleted.
template <class Arc, class RevArc>
void Reverse(const Fst<Arc>& ifst, MutableFst<RevArc>* ofst);

// Instantiated once, in reverse.cc.
extern template void Reverse(const Fst<StdArc>&, MutableFst<StdReverseArc>*);
extern template void Reverse(const Fst<LeftGallicArc>&,
                             MutableFst<ReverseLeftGallicArc>*);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_REVERSE_H_
