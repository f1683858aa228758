/*
 * Registers ten label-densifying compact FST types with the tropical FST register: the
 * shrunk-array store and the plain store, each in five label-width pairs. Each type's converter
 * first gathers every input and output label of the source FST. It then builds that type's
 * compactor from the two label sets and passes the new compact FST through internal::UnlessError.
 */
#include "nlp/fst/lib/label_densifying_fst_register.h"

#include <cstdint>
#include <set>

#include "nlp/fst/lib/compact_fst_register-inl.h"
#include "nlp/fst/lib/label_densifying_compact_fst.h"

namespace nlp_fst {
namespace {

template <class F>
Fst<StdArc>* ConvertLabelDensifying(const Fst<StdArc>& fst) {
  std::set<StdArc::Label> ilabels;
  std::set<StdArc::Label> olabels;
  // Both sets must be complete before the compactor is built from them; std::set keeps each label
  // once, in ascending order.
  CollectLabels(fst, &ilabels, &olabels);
  const typename F::Compactor compactor(ilabels, olabels);
  return internal::UnlessError(new F(fst, compactor, CompactFstOptions()));
}

template <class F>
void Register(FstRegister<StdArc>* reg) {
  // The converter is instantiated with the same F, so its compactor type matches the type being
  // registered.
  internal::RegisterCompact<F>(reg, &ConvertLabelDensifying<F>);
}

}  // namespace

void CollectLabels(const Fst<StdArc>& fst, std::set<StdArc::Label>* ilabels,
                   std::set<StdArc::Label>* olabels) {
  // A label that appears on many arcs enters each set once. An FST with no arcs leaves both sets
  // as they were, since nothing here clears them.
  for (StateIterator<Fst<StdArc>> siter(fst); !siter.Done(); siter.Next()) {
    for (ArcIterator<Fst<StdArc>> aiter(fst, siter.Value()); !aiter.Done();
         aiter.Next()) {
      ilabels->insert(aiter.Value().ilabel);
      olabels->insert(aiter.Value().olabel);
    }
  }
}

void RegisterLabelDensifyingFstTypes(FstRegister<StdArc>* reg) {
  Register<StdLabelDensifyingShrunkArrayFst<uint8_t, uint8_t>>(reg);
  Register<StdLabelDensifyingShrunkArrayFst<uint8_t, uint16_t>>(reg);
  Register<StdLabelDensifyingShrunkArrayFst<uint16_t, uint8_t>>(reg);
  Register<StdLabelDensifyingShrunkArrayFst<uint16_t, uint16_t>>(reg);
  Register<StdLabelDensifyingShrunkArrayFst<uint32_t, uint32_t>>(reg);
  Register<StdLabelDensifyingFst<uint8_t, uint8_t>>(reg);
  Register<StdLabelDensifyingFst<uint8_t, uint16_t>>(reg);
  Register<StdLabelDensifyingFst<uint16_t, uint8_t>>(reg);
  Register<StdLabelDensifyingFst<uint16_t, uint16_t>>(reg);
  Register<StdLabelDensifyingFst<uint32_t, uint32_t>>(reg);
}

}  // namespace nlp_fst
