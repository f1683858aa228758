// The writer of vector FSTs over the reverse tropical arc, the left Gallic
// arc and its reverse, with the header protocol it uses.

#include "nlp/fst/lib/fst_io-inl.h"
#include "nlp/fst/lib/gallic_fst.h"
#include "nlp/fst/lib/vector_fst_io-inl.h"

namespace nlp_fst {

#define NLP_FST_VECTOR_FST_WRITE_INSTANCES(A)                              \
  NLP_FST_FST_IO_INSTANCES(, A)                                            \
  template bool VectorFst<A>::Write(std::ostream&, const FstWriteOptions&) \
      const;                                                               \
  template bool VectorFst<A>::Write(const std::string&) const;             \
  template bool VectorFst<A>::WriteFst(const VectorFst<A>&, std::ostream&, \
                                       const FstWriteOptions&);

NLP_FST_VECTOR_FST_WRITE_INSTANCES(StdReverseArc)
NLP_FST_VECTOR_FST_WRITE_INSTANCES(LeftGallicArc)
NLP_FST_VECTOR_FST_WRITE_INSTANCES(ReverseLeftGallicArc)

}  // namespace nlp_fst
