/*
 * Checks that the resource is memory-backed, reads its header, makes the lexicon the header names
 * and loads the body from where the header ended; the new lexicon passes to the caller only on
 * success, and the unique_ptr deletes it on any failure.
 */
#include "speech/tavo/engine/phonology/lexicon/lexicon_loader.h"

#include <memory>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/marisa_lexicon.h"

namespace speech {
namespace tavo {

Lexicon* LexiconLoader::Load(FileResource* resource) {
  if (resource == nullptr || !resource->is_memory_mapped()) {
    TAVO_ERROR(
        "Lexicons must be loaded from persistent memory mapped "
        "resources");
    return nullptr;
  }
  const int type = ReadLexiconHeader(resource);
  std::unique_ptr<Lexicon> lexicon;
  switch (type) {
    case Lexicon::kCombined:
      lexicon.reset(new CombinedLexicon);
      break;
    case Lexicon::kCompressedSpellingsMarisa:
      lexicon.reset(new MarisaLexicon);
      break;
    default:
      // A header error has already been logged by ReadLexiconHeader, so a bad header leaves two
      // lines.
      TAVO_ERROR("Bad lexicon (bad type - invalid or obsolete)!");
      return nullptr;
  }
  if (!lexicon->Load(resource, false)) {
    TAVO_ERROR("Failed to load type %d (%s) lexicon", type,
               LexiconTypeName(type));
    return nullptr;
  }
  return lexicon.release();
}

}  // namespace tavo
}  // namespace speech
