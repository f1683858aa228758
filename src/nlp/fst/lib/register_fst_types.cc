// The FST classes of the library with a file form, entered into the registry
// of their arc type when that registry is created, and the generic reader
// that looks them up.
//
// Every class is named here explicitly rather than by a static registration
// object in its own file, which a linker could drop from a program that
// never names the class.

#include <istream>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/compact_fst_register.h"
#include "nlp/fst/lib/const_fst.h"
#include "nlp/fst/lib/edit_fst.h"
#include "nlp/fst/lib/fst_header.h"
#include "nlp/fst/lib/label_densifying_fst_register.h"
#include "nlp/fst/lib/lookahead_fst_register.h"
#include "nlp/fst/lib/register.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

// The types registered for every numeric arc type.
template <class A>
void RegisterCommonFstTypes(FstRegister<A>* reg) {
  const FstRegisterer<VectorFst<A>> vector_fst(reg);
  const FstRegisterer<ConstFst<A>> const_fst(reg);
  const FstRegisterer<EditFst<A>> edit_fst(reg);
}

}  // namespace

void RegisterFstTypes(FstRegister<StdArc>* reg) {
  RegisterLabelDensifyingFstTypes(reg);
  RegisterLookAheadFstTypes(reg);
  RegisterCommonFstTypes(reg);
  RegisterCompactFstTypes(reg);
}

void RegisterFstTypes(FstRegister<LogArc>* reg) {
  RegisterCommonFstTypes(reg);
  RegisterCompactFstTypes(reg);
}

void RegisterFstTypes(FstRegister<Log64Arc>* reg) {
  RegisterCommonFstTypes(reg);
}

template <class A>
Fst<A>* Fst<A>::Read(std::istream& strm, const FstReadOptions& opts) {
  FstReadOptions ropts(opts);
  FstHeader hdr;
  if (ropts.header != nullptr) {
    hdr = *opts.header;
  } else {
    if (!hdr.Read(strm, opts.source)) return nullptr;
    ropts.header = &hdr;
  }
  const FstRegisterEntry<A> entry =
      FstRegister<A>::Singleton()->GetEntry(hdr.FstType());
  if (entry.reader == nullptr) {
    LOG(ERROR) << "Fst::Read: Unknown FST type \"" << hdr.FstType()
               << "\" (arc type = \"" << A::Type() << "\"): " << ropts.source;
    return nullptr;
  }
  return entry.reader(strm, ropts);
}

template class GenericRegister<std::string, FstRegisterEntry<StdArc>,
                               FstRegister<StdArc>>;
template class GenericRegister<std::string, FstRegisterEntry<LogArc>,
                               FstRegister<LogArc>>;
template class GenericRegister<std::string, FstRegisterEntry<Log64Arc>,
                               FstRegister<Log64Arc>>;
template class FstRegister<StdArc>;
template class FstRegister<LogArc>;
template class FstRegister<Log64Arc>;

template Fst<StdArc>* Fst<StdArc>::Read(std::istream&, const FstReadOptions&);
template Fst<LogArc>* Fst<LogArc>::Read(std::istream&, const FstReadOptions&);
template Fst<Log64Arc>* Fst<Log64Arc>::Read(std::istream&,
                                            const FstReadOptions&);

}  // namespace nlp_fst
