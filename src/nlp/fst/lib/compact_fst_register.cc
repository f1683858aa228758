#include "nlp/fst/lib/compact_fst_register.h"

#include <istream>

#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/low_order_compact_fst.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/standard_compact_fst.h"

namespace nlp_fst {
namespace {

template <class F>
Fst<typename F::Arc>* ReadCompact(std::istream& strm,
                                  const FstReadOptions& opts) {
  return F::Read(strm, opts);
}

// Converting an FST that does not fit the compactor builds nothing: the
// compact FST comes out empty with the error property, and is dropped.
template <class F>
Fst<typename F::Arc>* ConvertCompact(const Fst<typename F::Arc>& fst) {
  F* result = new F(fst);
  if (result->Properties(kError, false)) {
    delete result;
    return nullptr;
  }
  return result;
}

template <class F>
void RegisterCompact(FstRegister<typename F::Arc>* reg) {
  using Arc = typename F::Arc;
  const F fst;
  reg->SetEntry(fst.Type(),
                FstRegisterEntry<Arc>(&ReadCompact<F>, &ConvertCompact<F>));
}

template <class A>
void RegisterStandardCompactFstTypes(FstRegister<A>* reg) {
  RegisterCompact<CompactStringFst<A>>(reg);
  RegisterCompact<CompactWeightedStringFst<A>>(reg);
  RegisterCompact<CompactAcceptorFst<A>>(reg);
  RegisterCompact<CompactUnweightedFst<A>>(reg);
  RegisterCompact<CompactUnweightedAcceptorFst<A>>(reg);
}

}  // namespace

void RegisterCompactFstTypes(FstRegister<StdArc>* reg) {
  RegisterStandardCompactFstTypes(reg);
  RegisterCompact<StdCompactLowOrderFst>(reg);
  RegisterCompact<StdCompactLowOrderShrunkArrayFst>(reg);
}

void RegisterCompactFstTypes(FstRegister<LogArc>* reg) {
  RegisterStandardCompactFstTypes(reg);
}

}  // namespace nlp_fst
