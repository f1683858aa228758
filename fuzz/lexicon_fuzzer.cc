// Lexicon files (LexiconLoader::Load) through every memory-backed resource,
// both forms: the combined lexicon and the compressed one. A combined
// lexicon that loads is queried the way the engine queries a lexicon.
//
// A compressed lexicon holds trie images that the trie library maps after
// checking their sizes only; what their links point at is checked nowhere
// (the voice package's MD5 check guards those bytes), so a search of a
// damaged image reads wherever its links point. Only the load of that form
// is fuzzed here: its header, block sizes, padding and value arrays.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_util.h"
#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace tavo = speech::tavo;
  tavo_fuzz::Init();
  tavo_fuzz::ForEachResource(data, size, [](tavo::FileResource* file) {
    std::unique_ptr<tavo::Lexicon> lexicon(tavo::LexiconLoader::Load(file));
    if (lexicon == nullptr || lexicon->type_ != tavo::Lexicon::kCombined) {
      return;
    }
    (void)lexicon->Size();
    for (const std::string& spelling : lexicon->AllSpellings()) {
      lexicon->IsValidSpelling(spelling);
      for (const std::string& id : lexicon->WordIdsFromSpelling(spelling)) {
        lexicon->AllProns(id);
        lexicon->PronAsVector(id, 1);
        lexicon->Spelling(id, 0);
      }
    }
    for (const std::string& id : lexicon->AllWordIds()) {
      lexicon->NumProns(id);
      lexicon->Pron(id, 0);
      lexicon->Syntax(id);
      lexicon->Comment(id);
    }
    lexicon->WordIdsFromSpelling("read");
    lexicon->FindHomographs();
  });
  return 0;
}
