// Template bodies of AddOnImpl (add_on.h). Included only by the file that
// instantiates the look-ahead FST types.

#ifndef NLP_FST_LIB_ADD_ON_INL_H_
#define NLP_FST_LIB_ADD_ON_INL_H_

#include <memory>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/add_on.h"
#include "nlp/fst/lib/binary_io.h"
#include "nlp/fst/lib/fst_header.h"
#include "nlp/fst/lib/properties.h"

namespace nlp_fst {
namespace internal {

// Bits 16 to 45: acceptor to not string.
constexpr uint64_t kAddOnStructureBits =
    ((uint64_t{1} << 46) - 1) & ~((uint64_t{1} << 16) - 1);

}  // namespace internal

// Keeps only the expanded, mutable, error and structure properties of the wrapped FST. SetAddOn
// takes a reference of its own, so the caller's reference to add_on stays the caller's to drop.
template <class F, class A>
AddOnImpl<F, A>::AddOnImpl(const F& fst, const std::string& type,
                           AddOnPair* add_on)
    : fst_(fst) {
  SetType(type);
  SetProperties(fst_.Properties(
      kExpanded | kMutable | kError | internal::kAddOnStructureBits, false));
  SetAddOn(add_on);
}

template <class F, class A>
AddOnImpl<F, A>::AddOnImpl(const AddOnImpl& impl) : fst_(impl.fst_) {
  SetType(impl.Type());
  // A copy takes fewer properties than the constructor does: kExpanded and kMutable are left out.
  SetProperties(fst_.Properties(kError | internal::kAddOnStructureBits, false));
  SetAddOn(impl.add_on_);
}

template <class F, class A>
AddOnImpl<F, A>::~AddOnImpl() {
  // Drops this object's reference to the pair; null is allowed here.
  ReleaseAddOn(add_on_);
}

template <class F, class A>
void AddOnImpl<F, A>::SetAddOn(AddOnPair* add_on) {
  // The new reference is taken before the old one is dropped. Setting the same pair again
  // therefore never lets its count reach 0 in between.
  if (add_on != nullptr) add_on->IncrRefCount();
  ReleaseAddOn(add_on_);
  add_on_ = add_on;
}

template <class F, class A>
bool AddOnImpl<F, A>::Write(std::ostream& strm,
                            const FstWriteOptions& opts) const {
  // The outer header has no symbol tables and no states or arcs; the wrapped FST is written next
  // with a header of its own.
  FstWriteOptions nopts(opts);
  nopts.write_input_symbols = false;
  nopts.write_output_symbols = false;
  FstHeader hdr;
  hdr.SetStart(kNoStateId);
  hdr.SetNumStates(0);
  hdr.SetNumArcs(0);
  // Version 1 here must match the version checked by ReadHeader in Read.
  WriteHeader(strm, nopts, 1, &hdr);
  WriteRaw(strm, kAddOnMagicNumber);
  FstWriteOptions fopts(opts);
  fopts.write_header = true;
  if (!fst_.Write(strm, fopts)) return false;
  // A presence byte comes before the add-on, and Read decides from it whether to read one.
  WriteRaw(strm, static_cast<uint8_t>(add_on_ != nullptr ? 1 : 0));
  if (add_on_ != nullptr && !add_on_->Write<A>(strm)) return false;
  if (!strm) {
    LOG(ERROR) << "AddOnImpl::Write: Write failed: " << opts.source;
    return false;
  }
  return true;
}

template <class F, class A>
AddOnImpl<F, A>* AddOnImpl<F, A>::Read(std::istream& strm,
                                       const FstReadOptions& opts) {
  FstReadOptions nopts(opts);
  FstHeader hdr;
  // A caller may pass a header it has already read from the stream; otherwise it is read here.
  if (nopts.header == nullptr) {
    hdr.Read(strm, opts.source);
    nopts.header = &hdr;
  } else {
    hdr = *nopts.header;
  }
  {
    // Checks arc type and version; symbol tables the header announces are
    // read and dropped with the temporary.
    std::unique_ptr<AddOnImpl> check(
        new AddOnImpl(F(), hdr.FstType(), nullptr));
    FstHeader checked;
    if (!check->ReadHeader(strm, nopts, 1, &checked)) return nullptr;
  }
  int32_t magic = 0;
  ReadRaw(strm, &magic);
  if (magic != kAddOnMagicNumber) {
    LOG(ERROR) << "AddOnImpl::Read: Bad add-on header: " << opts.source;
    return nullptr;
  }
  FstReadOptions fopts(opts);
  fopts.header = nullptr;
  // With header set to null, F::Read reads the wrapped FST's own header, which Write produced with
  // write_header set.
  std::unique_ptr<F> fst(F::Read(strm, fopts));
  if (fst == nullptr) return nullptr;
  uint8_t present = 0;
  if (!ReadRaw(strm, &present)) {
    LOG(ERROR) << "AddOnImpl::Read: Cut after the wrapped FST: " << opts.source;
    return nullptr;
  }
  AddOnPair* pair = nullptr;
  if (present != 0) {
    pair = AddOnPair::Read<A>(strm, opts.source);
    if (pair == nullptr) return nullptr;
    // Every state needs its interval set.
    for (const auto* data : {pair->First(), pair->Second()}) {
      // For example, an FST with 5 states paired with data holding 4 sets is refused.
      if (data != nullptr && data->IntervalSets().size() !=
                                 static_cast<size_t>(fst->NumStates())) {
        LOG(ERROR) << "AddOnImpl::Read: Reachability data does not match "
                      "the FST: "
                   << opts.source;
        // No impl holds the pair yet, so the reference from AddOnPair::Read is dropped here.
        ReleaseAddOn(pair);
        return nullptr;
      }
    }
  }
  AddOnImpl* impl = new AddOnImpl(*fst, hdr.FstType(), pair);
  // The new impl took its own reference in SetAddOn, so the reference this function received is
  // dropped, and the pair lives as long as its holders.
  ReleaseAddOn(pair);
  return impl;
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_ADD_ON_INL_H_
