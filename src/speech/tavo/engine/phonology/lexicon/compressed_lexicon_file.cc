/*
 * Helpers for lexicon build tools that move a lexicon between text, the CombinedLexicon binary
 * form and a compressed Marisa file. LoadCombinedLexiconText converts text to binary and then
 * loads it, so Load's duplicate-id checks run. WriteCheckedCompressedLexicon builds the compressed
 * file, writes it, reads it back through the loader and compares it with the source. Failures
 * there print "<tool>: ..." to stderr and return false, while the whole-file helpers return false
 * silently.
 */
#include "speech/tavo/engine/phonology/lexicon/compressed_lexicon_file.h"

#include <cstdio>
#include <memory>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/mmap_file_resource.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_loader.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_text.h"
#include "speech/tavo/engine/phonology/lexicon/marisa_lexicon.h"

namespace speech {
namespace tavo {

bool WriteCheckedCompressedLexicon(const CombinedLexicon& combined,
                                   const MarisaLexiconBuilder::Options& options,
                                   const std::string& path,
                                   const std::string& tool) {
  {
    MarisaLexicon compressed;
    if (!MarisaLexiconBuilder::Build(combined, options, &compressed)) {
      return false;
    }
    std::unique_ptr<SimpleFileResource> out(
        SimpleFileResource::Open(path, FileResource::kWrite));
    // A failed open, save or flush all report the same message.
    if (out == nullptr || !compressed.Save(out.get()) || !out->flush()) {
      fprintf(stderr, "%s: cannot write %s\n", tool.c_str(), path.c_str());
      return false;
    }
  }
  // What a voice gets: the file through the loader, checked entry by
  // entry against its source.
  std::unique_ptr<MmapFileResource> mapped(
      MmapFileResource::Open(path, FileResource::kRead));
  std::unique_ptr<Lexicon> loaded(
      mapped != nullptr ? LexiconLoader::Load(mapped.get()) : nullptr);
  // A failed mapping or a null loader result fails the same way as a mismatch.
  if (loaded == nullptr || !loaded->CompareToOther(combined)) {
    fprintf(stderr, "%s: %s does not read back as its source\n", tool.c_str(),
            path.c_str());
    return false;
  }
  return true;
}

bool LoadCombinedLexiconText(const std::string& text, const std::string& name,
                             const std::string& tool, std::string* binary,
                             CombinedLexicon* combined) {
  // binary is handed back to the caller as well as being loaded below.
  if (!CombinedLexiconTextToBinary(text, binary)) {
    fprintf(stderr, "%s: %s is not a lexicon text\n", tool.c_str(),
            name.c_str());
    return false;
  }
  // Loading checks what the text parser does not: unique ids.
  MemoryFileResourceImpl<SimpleFileResource> memory(binary->data(),
                                                    binary->size());
  if (!combined->Load(&memory, false)) {
    fprintf(stderr, "%s: %s does not load as a lexicon\n", tool.c_str(),
            name.c_str());
    return false;
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::string* contents) {
  std::unique_ptr<SimpleFileResource> in(
      SimpleFileResource::Open(path, FileResource::kRead));
  // Success needs the read count to equal the file length, so a short read fails.
  return in != nullptr && in->ReadToString(contents, -1) == in->length();
}

bool WriteWholeFile(const std::string& path, const std::string& contents) {
  std::unique_ptr<SimpleFileResource> out(
      SimpleFileResource::Open(path, FileResource::kWrite));
  // True only if the file opened, every byte was written and the flush succeeded.
  return out != nullptr &&
         out->write(contents.data(), 1,
                    static_cast<int64_t>(contents.size())) ==
             static_cast<int64_t>(contents.size()) &&
         out->flush();
}

}  // namespace tavo
}  // namespace speech
