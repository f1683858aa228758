// Registration of the look-ahead FST types (lookahead_fst.h) in the
// tropical FST type registry.

#ifndef NLP_FST_LIB_LOOKAHEAD_FST_REGISTER_H_
#define NLP_FST_LIB_LOOKAHEAD_FST_REGISTER_H_

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/register.h"

namespace nlp_fst {

// Enters the ten look-ahead types, widths 1124, 1224, 2124, 2224, 4424,
// input then output. Their converters build the wrapped compact FST from
// the FST's labels, compute the reachability of the looked-ahead side and
// relabel that side; they return null after an ERROR line for an FST that
// does not fit the widths or has a cycle of epsilons on that side.
void RegisterLookAheadFstTypes(FstRegister<StdArc>* reg);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_LOOKAHEAD_FST_REGISTER_H_
