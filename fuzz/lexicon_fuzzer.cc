// Lexicon files (LexiconLoader::Load) through every memory-backed resource,
// both forms: the combined lexicon and the compressed one. A lexicon that
// loads is queried the way the engine queries a lexicon: a combined one
// word by word, a compressed one (which cannot list its words) for the
// spellings and word ids of the seeds and the ids it answers with.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_util.h"
#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_loader.h"

namespace {

// The spellings and word ids of the seeds (make_seeds.cc), and some that no
// seed holds.
const char* const kSpellings[] = {"the", "read",  "Read",  "tomato", "",
                                  "x",   "ab",    "abcab", "cabbac", "bbb",
                                  "a0",  "read0", "the1"};
const char* const kWordIds[] = {"sil", "the_det", "read_past", "0", "1",
                                "2",   "7",       "15",        "x", ""};

void QueryIds(const speech::tavo::Lexicon& lexicon, const std::string& id) {
  lexicon.Contains(id);
  lexicon.NumProns(id);
  lexicon.AllProns(id);
  lexicon.Pron(id, 0);
  lexicon.PronAsVector(id, 1);
}

void QueryCompressed(const speech::tavo::Lexicon& lexicon) {
  for (const char* spelling : kSpellings) {
    lexicon.IsValidSpelling(spelling);
    for (const std::string& id : lexicon.WordIdsFromSpelling(spelling)) {
      QueryIds(lexicon, id);
    }
  }
  for (const char* id : kWordIds) QueryIds(lexicon, id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace tavo = speech::tavo;
  tavo_fuzz::Init();
  tavo_fuzz::ForEachResource(data, size, [](tavo::FileResource* file) {
    std::unique_ptr<tavo::Lexicon> lexicon(tavo::LexiconLoader::Load(file));
    if (lexicon == nullptr) return;
    if (lexicon->type_ != tavo::Lexicon::kCombined) {
      QueryCompressed(*lexicon);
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
