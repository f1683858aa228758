/*
 * Registers the compact FST classes in the per-arc FST registries. Each class is entered under the
 * type name that a default-constructed instance reports, paired with its reader and a converter
 * that builds it from any FST. A conversion that sets the error property is freed and yields null.
 * Tropical arcs get the five standard types plus the two low-order ones; log arcs get only the
 * five.
 */
#include "nlp/fst/lib/compact_fst_register.h"

#include "nlp/fst/lib/compact_fst_register-inl.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/low_order_compact_fst.h"
#include "nlp/fst/lib/standard_compact_fst.h"

namespace nlp_fst {
namespace {

template <class F>
Fst<typename F::Arc>* ConvertCompact(const Fst<typename F::Arc>& fst) {
  // The new FST is owned by the caller unless UnlessError deletes it and returns null.
  return internal::UnlessError(new F(fst));
}

template <class F>
void RegisterCompact(FstRegister<typename F::Arc>* reg) {
  internal::RegisterCompact<F>(reg, &ConvertCompact<F>);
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
