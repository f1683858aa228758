// Packs FST files into a grammar archive, the form in which voice data holds
// the named rules of a grammar.
//
//   pack_grammar_archive [--fst_type=TYPE] ARCHIVE KEY FST [KEY FST ...]
//
// Each FST file (tropical arcs, any registered type) becomes the rule named
// KEY, in the order given; with --fst_type every rule is first converted to
// that registered FST type (for example "const" or "compact_string").
// Messages go to the standard error. Exit status: 0 on success, 1 when a
// file cannot be read or written or a rule cannot be converted, 2 for a
// usage error.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/register.h"
#include "speech/tavo/engine/common/compat/sttable_writer.h"

namespace {

using Fst = nlp_fst::Fst<nlp_fst::StdArc>;

const char kUsage[] =
    "usage: pack_grammar_archive [--fst_type=TYPE] ARCHIVE KEY FST "
    "[KEY FST ...]\n";

std::unique_ptr<Fst> ReadFst(const std::string& path) {
  std::ifstream strm(path, std::ios::binary);
  if (!strm) {
    fprintf(stderr, "error: cannot open \"%s\"\n", path.c_str());
    return nullptr;
  }
  std::unique_ptr<Fst> fst(Fst::Read(strm, nlp_fst::FstReadOptions(path)));
  if (fst == nullptr) {
    fprintf(stderr, "error: cannot read an FST from \"%s\"\n", path.c_str());
  }
  return fst;
}

// A new FST of the registered type, or null after a message.
std::unique_ptr<Fst> Convert(const Fst& fst, const std::string& type,
                             const std::string& path) {
  const nlp_fst::FstRegisterEntry<nlp_fst::StdArc> entry =
      nlp_fst::FstRegister<nlp_fst::StdArc>::Singleton()->GetEntry(type);
  if (entry.converter == nullptr) {
    fprintf(stderr, "error: unknown FST type \"%s\"\n", type.c_str());
    return nullptr;
  }
  std::unique_ptr<Fst> converted(entry.converter(fst));
  if (converted == nullptr ||
      converted->Properties(nlp_fst::kError, false) != 0) {
    fprintf(stderr, "error: cannot convert \"%s\" to \"%s\"\n", path.c_str(),
            type.c_str());
    return nullptr;
  }
  return converted;
}

}  // namespace

int main(int argc, char** argv) {
  // Errors in the FSTs are reported, not fatal.
  FLAGS_fst_error_fatal = false;
  std::string type;
  int arg = 1;
  if (arg < argc && std::strncmp(argv[arg], "--fst_type=", 11) == 0) {
    type = argv[arg] + 11;
    if (type.empty()) {
      fputs(kUsage, stderr);
      return 2;
    }
    ++arg;
  }
  if (argc - arg < 3 || (argc - arg - 1) % 2 != 0) {
    fputs(kUsage, stderr);
    return 2;
  }
  const std::string archive = argv[arg++];
  std::vector<std::unique_ptr<Fst>> fsts;
  std::vector<speech::tavo::compat::ArchiveEntry> entries;
  for (; arg < argc; arg += 2) {
    const std::string path = argv[arg + 1];
    std::unique_ptr<Fst> fst = ReadFst(path);
    if (fst == nullptr) return 1;
    if (!type.empty()) {
      fst = Convert(*fst, type, path);
      if (fst == nullptr) return 1;
    }
    entries.emplace_back(argv[arg], fst.get());
    fsts.push_back(std::move(fst));
  }
  std::ofstream out(archive, std::ios::binary | std::ios::trunc);
  if (!out) {
    fprintf(stderr, "error: cannot create \"%s\"\n", archive.c_str());
    return 1;
  }
  if (!speech::tavo::compat::WriteGrammarArchive(entries, &out)) {
    fprintf(stderr, "error: cannot write \"%s\"\n", archive.c_str());
    return 1;
  }
  out.close();
  if (!out) {
    fprintf(stderr, "error: cannot write \"%s\"\n", archive.c_str());
    return 1;
  }
  return 0;
}
