// Builds voice lexicon files from the text form of a combined lexicon (what
// CombinedLexicon::Save writes):
//
//   build_lexicon --text lexicon.txt [--combined out.lex]
//                 [--compressed out.lex] [--numeric_ids]
//
// --combined writes the binary combined lexicon; --compressed writes the
// compressed "Format 05" lexicon, then loads it back and checks it against
// the combined one. --numeric_ids stores every word under its pronunciation
// key rather than its own word id. Exit status 0 on success, 1 on failure
// (with a message), 2 on bad arguments.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/compressed_lexicon_file.h"

namespace speech {
namespace tavo {
namespace {

void Usage() {
  fprintf(stderr,
          "usage: build_lexicon --text FILE [--combined OUT] "
          "[--compressed OUT] [--numeric_ids]\n");
}

int Run(int argc, char** argv) {
  std::string text_path, combined_path, compressed_path;
  MarisaLexiconBuilder::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--text" && has_value) {
      text_path = argv[++i];
    } else if (arg == "--combined" && has_value) {
      combined_path = argv[++i];
    } else if (arg == "--compressed" && has_value) {
      compressed_path = argv[++i];
    } else if (arg == "--numeric_ids") {
      options.numeric_ids = true;
    } else {
      Usage();
      return 2;
    }
  }
  if (text_path.empty() || (combined_path.empty() && compressed_path.empty())) {
    Usage();
    return 2;
  }

  std::string text, binary;
  if (!ReadWholeFile(text_path, &text)) {
    fprintf(stderr, "build_lexicon: cannot read %s\n", text_path.c_str());
    return 1;
  }
  CombinedLexicon combined;
  if (!LoadCombinedLexiconText(text, text_path, "build_lexicon", &binary,
                               &combined)) {
    return 1;
  }
  if (!combined_path.empty() && !WriteWholeFile(combined_path, binary)) {
    fprintf(stderr, "build_lexicon: cannot write %s\n", combined_path.c_str());
    return 1;
  }
  if (!compressed_path.empty() &&
      !WriteCheckedCompressedLexicon(combined, options, compressed_path,
                                     "build_lexicon")) {
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace tavo
}  // namespace speech

int main(int argc, char** argv) { return speech::tavo::Run(argc, argv); }
