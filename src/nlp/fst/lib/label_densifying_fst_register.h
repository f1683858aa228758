// Registration of the label-densifying compact FST classes
// (label_densifying_compact_fst.h) in the tropical FST type registry.

#ifndef NLP_FST_LIB_LABEL_DENSIFYING_FST_REGISTER_H_
#define NLP_FST_LIB_LABEL_DENSIFYING_FST_REGISTER_H_

#include <set>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/register.h"

namespace nlp_fst {

// Enters the ten label-densifying types, shrunk-array store first, widths
// 1124, 1224, 2124, 2224, 4424. Their converters build the compactor from
// the FST's own input and output labels (CollectLabels) and return null,
// after the compact FST's ERROR line, for an FST that does not fit.
void RegisterLabelDensifyingFstTypes(FstRegister<StdArc>* reg);

// The labels on the input and on the output side of fst's arcs.
void CollectLabels(const Fst<StdArc>& fst, std::set<StdArc::Label>* ilabels,
                   std::set<StdArc::Label>* olabels);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_LABEL_DENSIFYING_FST_REGISTER_H_
