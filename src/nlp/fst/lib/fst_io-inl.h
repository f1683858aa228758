// Template bodies of the header protocol of FST implementations and of
// Fst::WriteFile (declared in fst.h). Instantiated for the plain arc types in
// fst_io.cc; FSTs over other arc types include this file.

#ifndef NLP_FST_LIB_FST_IO_INL_H_
#define NLP_FST_LIB_FST_IO_INL_H_

#include <fstream>
#include <iostream>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/fst_header.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/symbol_table.h"

namespace nlp_fst {

// The first failing check decides the result, in this order: type, then arc type, then version.
// Each check logs its own line. On success the properties are taken from the header, the tables
// the flags announce are read, and then the tables from the options are imposed.
template <class A>
bool FstImpl<A>::ReadHeader(std::istream& strm, const FstReadOptions& opts,
                            int min_version, FstHeader* hdr) {
  // A header supplied in the options is copied and the stream is not read for it, so the stream
  // must already be past that header.
  if (opts.header != nullptr) {
    *hdr = *opts.header;
  } else if (!hdr->Read(strm, opts.source)) {
    return false;
  }
  // The trace prints this reader's arc type, A::Type(), not the one found in the file.
  VLOG(2) << "FstImpl::ReadHeader: source: " << opts.source
          << ", fst_type: " << hdr->FstType() << ", arc_type: " << A::Type()
          << ", version: " << hdr->Version() << ", flags: " << hdr->GetFlags();
  if (hdr->FstType() != type_) {
    LOG(ERROR) << "FstImpl::ReadHeader: Fst not of type \"" << type_
               << "\": " << opts.source;
    return false;
  }
  if (hdr->ArcType() != A::Type()) {
    LOG(ERROR) << "FstImpl::ReadHeader: Arc not of type \"" << A::Type()
               << "\": " << opts.source;
    return false;
  }
  // min_version lets each FST type refuse files older than the ones it can parse; a vector file
  // whose version is patched to 0 is refused here.
  if (hdr->Version() < min_version) {
    LOG(ERROR) << "FstImpl::ReadHeader: Obsolete " << type_
               << " Fst version: " << opts.source;
    return false;
  }
  properties_ = hdr->Properties();
  // A table that cannot be read fails the read: the body would otherwise be
  // read from wherever the table's bytes stopped making sense.
  if (hdr->GetFlags() & kHeaderInputSymbols) {
    std::unique_ptr<SymbolTable> table(SymbolTable::Read(strm, opts.source));
    if (table == nullptr) return false;
    // A table is read even when it is not kept, because its bytes must be consumed before the
    // body.
    if (opts.keep_input_symbols) SetInputSymbols(table.get());
  }
  if (hdr->GetFlags() & kHeaderOutputSymbols) {
    std::unique_ptr<SymbolTable> table(SymbolTable::Read(strm, opts.source));
    if (table == nullptr) return false;
    if (opts.keep_output_symbols) SetOutputSymbols(table.get());
  }
  // Tables given in the options are applied last, replacing any table taken from the file.
  if (opts.input_symbols != nullptr) SetInputSymbols(opts.input_symbols);
  if (opts.output_symbols != nullptr) SetOutputSymbols(opts.output_symbols);
  return true;
}

namespace internal {

// Fills the header's names, version, properties and flags, writes it when
// the options ask for a header, then writes the tables they ask for.
template <class A>
void WriteHeaderAndSymbols(std::ostream& strm, const FstWriteOptions& opts,
                           int version, const std::string& type,
                           uint64_t properties, const SymbolTable* isymbols,
                           const SymbolTable* osymbols, FstHeader* hdr) {
  // A table is written only when it exists and the options ask for it. The same two booleans set
  // the flag bits, so the header announces exactly the tables that follow it.
  const bool write_isymbols = isymbols != nullptr && opts.write_input_symbols;
  const bool write_osymbols = osymbols != nullptr && opts.write_output_symbols;
  // Without a header the tables are still written. Start, state count and arc count are not set
  // here and come from the caller's hdr. The flags are, for example, 1 | 2 | 4 = 7 for both tables
  // with alignment.
  if (opts.write_header) {
    hdr->SetFstType(type);
    hdr->SetArcType(A::Type());
    hdr->SetVersion(version);
    hdr->SetProperties(properties);
    int32_t flags = 0;
    if (write_isymbols) flags |= kHeaderInputSymbols;
    if (write_osymbols) flags |= kHeaderOutputSymbols;
    if (opts.align) flags |= kHeaderAligned;
    hdr->SetFlags(flags);
    // The result and the stream state are not checked here.
    hdr->Write(strm, opts.source);
  }
  if (write_isymbols) isymbols->Write(strm);
  if (write_osymbols) osymbols->Write(strm);
}

}  // namespace internal

template <class A>
void FstImpl<A>::WriteHeader(std::ostream& strm, const FstWriteOptions& opts,
                             int version, FstHeader* hdr) const {
  // Uses the implementation's own type, properties and tables.
  internal::WriteHeaderAndSymbols<A>(strm, opts, version, type_, properties_,
                                     isymbols_, osymbols_, hdr);
}

template <class A>
void FstImpl<A>::WriteFstHeader(const Fst<A>& fst, std::ostream& strm,
                                const FstWriteOptions& opts, int version,
                                const std::string& type, uint64_t properties,
                                FstHeader* hdr) {
  // Writes under a caller-chosen type and properties, with the tables of any Fst, so one
  // implementation can write another FST in its own format.
  internal::WriteHeaderAndSymbols<A>(strm, opts, version, type, properties,
                                     fst.InputSymbols(), fst.OutputSymbols(),
                                     hdr);
}

template <class A>
bool FstImpl<A>::UpdateFstHeader(const Fst<A>& fst, std::ostream& strm,
                                 const FstWriteOptions& opts, int version,
                                 const std::string& type, uint64_t properties,
                                 FstHeader* hdr, uint32_t header_offset) {
  // Rewrites the header in place once counts known only after the body become available. Type, arc
  // type and tables are unchanged, so the new header has the same length as the old one and the
  // body's bytes are untouched. Each seek and the write are checked and logged the same way.
  strm.seekp(static_cast<std::streamoff>(header_offset), std::ios_base::beg);
  if (!strm) {
    LOG(ERROR) << "Fst::UpdateFstHeader: write failed: " << opts.source;
    return false;
  }
  WriteFstHeader(fst, strm, opts, version, type, properties, hdr);
  if (!strm) {
    LOG(ERROR) << "Fst::UpdateFstHeader: write failed: " << opts.source;
    return false;
  }
  // Returns to the end so that later writes append after the body.
  strm.seekp(0, std::ios_base::end);
  if (!strm) {
    LOG(ERROR) << "Fst::UpdateFstHeader: write failed: " << opts.source;
    return false;
  }
  return true;
}

template <class A>
bool Fst<A>::WriteFile(const std::string& filename) const {
  // An empty name writes to standard output.
  if (filename.empty()) {
    return Write(std::cout, FstWriteOptions("standard output", true, true, true,
                                            FLAGS_fst_align));
  }
  // Truncates so that a shorter FST leaves no old bytes behind. The file is binary, and alignment
  // comes from FLAGS_fst_align on each call.
  std::ofstream strm(filename, std::ios_base::out | std::ios_base::binary |
                                   std::ios_base::trunc);
  if (!strm) {
    LOG(ERROR) << "Fst::Write: Can't open file: " << filename;
    return false;
  }
  return Write(strm,
               FstWriteOptions(filename, true, true, true, FLAGS_fst_align));
}

// PREFIX goes in front of each explicit instantiation. Empty gives definitions, as in fst_io.cc,
// while extern would give declarations that stop other files instantiating these members.
#define NLP_FST_FST_IO_INSTANCES(PREFIX, A)                          \
  PREFIX template bool FstImpl<A>::ReadHeader(                       \
      std::istream&, const FstReadOptions&, int, FstHeader*);        \
  PREFIX template void FstImpl<A>::WriteHeader(                      \
      std::ostream&, const FstWriteOptions&, int, FstHeader*) const; \
  PREFIX template void FstImpl<A>::WriteFstHeader(                   \
      const Fst<A>&, std::ostream&, const FstWriteOptions&, int,     \
      const std::string&, uint64_t, FstHeader*);                     \
  PREFIX template bool FstImpl<A>::UpdateFstHeader(                  \
      const Fst<A>&, std::ostream&, const FstWriteOptions&, int,     \
      const std::string&, uint64_t, FstHeader*, uint32_t);           \
  PREFIX template bool Fst<A>::WriteFile(const std::string&) const;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_FST_IO_INL_H_
