// Registration of the compact FST classes in the FST type registry
// (register.h), by the type names of their files.

#ifndef NLP_FST_LIB_COMPACT_FST_REGISTER_H_
#define NLP_FST_LIB_COMPACT_FST_REGISTER_H_

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/register.h"

namespace nlp_fst {

// Enter the compact FST classes of the arc type into its registry: the five
// standard compact types on tropical and log arcs, and the two low-order
// types on tropical arcs. Their converters return null, after the compact
// FST's own ERROR line, for an FST that the compactor cannot hold.
void RegisterCompactFstTypes(FstRegister<StdArc>* reg);
void RegisterCompactFstTypes(FstRegister<LogArc>* reg);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_COMPACT_FST_REGISTER_H_
