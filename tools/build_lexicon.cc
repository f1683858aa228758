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
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/mmap_file_resource.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_loader.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_text.h"
#include "speech/tavo/engine/phonology/lexicon/marisa_lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/marisa_lexicon_builder.h"

namespace speech {
namespace tavo {
namespace {

void Usage() {
  fprintf(stderr,
          "usage: build_lexicon --text FILE [--combined OUT] "
          "[--compressed OUT] [--numeric_ids]\n");
}

bool ReadFile(const std::string& path, std::string* contents) {
  std::unique_ptr<SimpleFileResource> in(
      SimpleFileResource::Open(path, FileResource::kRead));
  return in != nullptr && in->ReadToString(contents, -1) == in->length();
}

bool WriteFile(const std::string& path, const std::string& contents) {
  std::unique_ptr<SimpleFileResource> out(
      SimpleFileResource::Open(path, FileResource::kWrite));
  return out != nullptr &&
         out->write(contents.data(), 1,
                    static_cast<int64_t>(contents.size())) ==
             static_cast<int64_t>(contents.size()) &&
         out->flush();
}

bool WriteCompressed(const CombinedLexicon& combined,
                     const MarisaLexiconBuilder::Options& options,
                     const std::string& path) {
  {
    MarisaLexicon compressed;
    if (!MarisaLexiconBuilder::Build(combined, options, &compressed)) {
      return false;
    }
    std::unique_ptr<SimpleFileResource> out(
        SimpleFileResource::Open(path, FileResource::kWrite));
    if (out == nullptr || !compressed.Save(out.get()) || !out->flush()) {
      fprintf(stderr, "build_lexicon: cannot write %s\n", path.c_str());
      return false;
    }
  }
  // What a voice gets: the file through the loader, checked entry by
  // entry against its source.
  std::unique_ptr<MmapFileResource> mapped(
      MmapFileResource::Open(path, FileResource::kRead));
  std::unique_ptr<Lexicon> loaded(
      mapped != nullptr ? LexiconLoader::Load(mapped.get()) : nullptr);
  if (loaded == nullptr || !loaded->CompareToOther(combined)) {
    fprintf(stderr, "build_lexicon: %s does not read back as its source\n",
            path.c_str());
    return false;
  }
  return true;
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
  if (!ReadFile(text_path, &text)) {
    fprintf(stderr, "build_lexicon: cannot read %s\n", text_path.c_str());
    return 1;
  }
  if (!CombinedLexiconTextToBinary(text, &binary)) {
    fprintf(stderr, "build_lexicon: %s is not a lexicon text\n",
            text_path.c_str());
    return 1;
  }
  // Loading checks what the text parser does not: unique ids.
  MemoryFileResourceImpl<SimpleFileResource> memory(binary.data(),
                                                    binary.size());
  CombinedLexicon combined;
  if (!combined.Load(&memory, false)) {
    fprintf(stderr, "build_lexicon: %s does not load as a lexicon\n",
            text_path.c_str());
    return 1;
  }
  if (!combined_path.empty() && !WriteFile(combined_path, binary)) {
    fprintf(stderr, "build_lexicon: cannot write %s\n", combined_path.c_str());
    return 1;
  }
  if (!compressed_path.empty() &&
      !WriteCompressed(combined, options, compressed_path)) {
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace tavo
}  // namespace speech

int main(int argc, char** argv) { return speech::tavo::Run(argc, argv); }
