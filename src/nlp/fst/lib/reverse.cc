// The reversal of tropical FSTs.

#include "nlp/fst/lib/reverse.h"

#include "nlp/fst/lib/reverse-inl.h"

namespace nlp_fst {

template void Reverse(const Fst<StdArc>&, MutableFst<StdReverseArc>*);

}  // namespace nlp_fst
