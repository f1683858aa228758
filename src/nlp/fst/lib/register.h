// The per-arc-type registry of FST classes by type name.
//
// The generic reader Fst<A>::Read reads a file's header and hands the stream
// to the reader registered under the header's FST type in the registry of its
// own arc type A. The registries of StdArc, LogArc and Log64Arc are filled
// when they are created, by RegisterFstTypes (register_fst_types.cc), with
// every FST class of the library that has a file form.

#ifndef NLP_FST_LIB_REGISTER_H_
#define NLP_FST_LIB_REGISTER_H_

#include <istream>
#include <string>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/generic_register.h"

namespace nlp_fst {

// Rewrites every byte of *s that is not an ASCII letter or digit to '_'.
void ConvertToLegalCSymbol(std::string* s);

// The two functions of a registered class. An entry without a reader means
// that the name is not registered.
template <class A>
struct FstRegisterEntry {
  // Reads one FST of the class from a stream positioned after the header;
  // a new FST owned by the caller, or null.
  using Reader = Fst<A>* (*)(std::istream& strm, const FstReadOptions& opts);
  // Builds a new FST of the class, owned by the caller, from any FST.
  using Converter = Fst<A>* (*)(const Fst<A>& fst);

  FstRegisterEntry() = default;
  FstRegisterEntry(Reader reader, Converter converter)
      : reader(reader), converter(converter) {}

  Reader reader = nullptr;
  Converter converter = nullptr;
};

template <class A>
class FstRegister;

// Enter the library's FST classes into the registry of their arc type.
void RegisterFstTypes(FstRegister<StdArc>* reg);
void RegisterFstTypes(FstRegister<LogArc>* reg);
void RegisterFstTypes(FstRegister<Log64Arc>* reg);

template <class A>
class FstRegister
    : public GenericRegister<std::string, FstRegisterEntry<A>, FstRegister<A>> {
 public:
  // Called once, when Singleton() creates the registry.
  static void InitEntries(FstRegister* reg) { RegisterFstTypes(reg); }

  // `key` made a legal C symbol, followed by "-fst.so".
  std::string ConvertKeyToSoFilename(const std::string& key) const override {
    std::string legal_type(key);
    ConvertToLegalCSymbol(&legal_type);
    return legal_type + "-fst.so";
  }
};

// Registers the FST class F under the Type() of a default F: its static
// Read(std::istream&, const FstReadOptions&) as the reader and Convert as
// the converter.
template <class F>
class FstRegisterer {
 public:
  using Arc = typename F::Arc;

  // Into the registry of F's arc type. Must not run while that registry is
  // being created: RegisterFstTypes uses the other constructor.
  FstRegisterer() { Register(FstRegister<Arc>::Singleton()); }
  // Into `reg`.
  explicit FstRegisterer(FstRegister<Arc>* reg) { Register(reg); }

  // A new F built from `fst` with F's converting constructor.
  static Fst<Arc>* Convert(const Fst<Arc>& fst) { return new F(fst); }

 private:
  static Fst<Arc>* ReadGeneric(std::istream& strm, const FstReadOptions& opts) {
    return F::Read(strm, opts);
  }

  static void Register(FstRegister<Arc>* reg) {
    const F fst;
    const std::string key = fst.Type();
    reg->SetEntry(key, FstRegisterEntry<Arc>(&ReadGeneric, &Convert));
  }
};

extern template class GenericRegister<std::string, FstRegisterEntry<StdArc>,
                                      FstRegister<StdArc>>;
extern template class GenericRegister<std::string, FstRegisterEntry<LogArc>,
                                      FstRegister<LogArc>>;
extern template class GenericRegister<std::string, FstRegisterEntry<Log64Arc>,
                                      FstRegister<Log64Arc>>;
extern template class FstRegister<StdArc>;
extern template class FstRegister<LogArc>;
extern template class FstRegister<Log64Arc>;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_REGISTER_H_
