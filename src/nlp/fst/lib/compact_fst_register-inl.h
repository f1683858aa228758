// Registration helpers shared by the registration files of the compact FST
// classes (compact_fst_register.cc, label_densifying_fst_register.cc).

#ifndef NLP_FST_LIB_COMPACT_FST_REGISTER_INL_H_
#define NLP_FST_LIB_COMPACT_FST_REGISTER_INL_H_

#include <istream>

#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/register.h"

namespace nlp_fst {
namespace internal {

template <class F>
Fst<typename F::Arc>* ReadCompact(std::istream& strm,
                                  const FstReadOptions& opts) {
  return F::Read(strm, opts);
}

// A converted FST, or null when the conversion failed: an FST that does not
// fit the compactor comes out empty with the error property (after the
// compact FST's own ERROR line), and is dropped.
template <class F>
Fst<typename F::Arc>* UnlessError(F* fst) {
  if (fst->Properties(kError, false)) {
    delete fst;
    return nullptr;
  }
  return fst;
}

// Enters F under its type name with the given converter.
template <class F>
void RegisterCompact(
    FstRegister<typename F::Arc>* reg,
    typename FstRegisterEntry<typename F::Arc>::Converter converter) {
  const F fst;
  reg->SetEntry(fst.Type(),
                FstRegisterEntry<typename F::Arc>(&ReadCompact<F>, converter));
}

}  // namespace internal
}  // namespace nlp_fst

#endif  // NLP_FST_LIB_COMPACT_FST_REGISTER_INL_H_
