// Test helpers: the fixture lexicon in its three forms, lexicons made from
// small entry lists, and the compressed file split into its blocks.

#ifndef SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_LEXICON_TEST_UTIL_H_
#define SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_LEXICON_TEST_UTIL_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/marisa_lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/marisa_lexicon_builder.h"

namespace speech {
namespace tavo {

// The text form of the fixture lexicon (testdata/lexicon/fixture.txt).
std::string FixtureText();
// The binary combined form of a text form (fails the test when it does not
// parse).
std::string TextToBinary(const std::string& text);
// A combined lexicon loaded from the binary form; null when Load fails.
std::unique_ptr<CombinedLexicon> LoadCombined(const std::string& binary);
// A combined lexicon of entries given as text ("w { ... }" lines, without
// the header line); the test fails when it does not load.
std::unique_ptr<CombinedLexicon> CombinedFromEntries(
    const std::string& entries);

// The compressed file made from `source` with the builder and Save; empty
// when building fails.
std::string CompressedBytes(const Lexicon& source,
                            const MarisaLexiconBuilder::Options& options =
                                MarisaLexiconBuilder::Options());

// What Save writes of a lexicon (through a scratch file).
std::string SavedBytes(const Lexicon& lexicon);

// A key-value trie block and a dictionary block built from the given keys.
std::string KeyValueBlock(
    const std::vector<std::pair<std::string, unsigned int>>& pairs);
std::string DictionaryBlock(const std::vector<std::string>& keys);

// Bytes held at the alignment a mapped file has (the start 16-byte aligned)
// and served by an in-memory, memory-backed resource.
class MappedBytes {
 public:
  explicit MappedBytes(const std::string& bytes);
  ~MappedBytes();
  FileResource* resource() { return resource_.get(); }
  // Flips bit `bit` % 8 of byte `bit` / 8 in place and serves the bytes
  // afresh from the start (nothing may still use the old resource).
  void FlipBit(size_t bit);

 private:
  size_t size_;
  std::vector<uint64_t> words_;
  std::unique_ptr<FileResource> resource_;
};

// A compressed file split into its header and its seven blocks (empty when
// the layout does not parse); Join puts them back together.
struct CompressedParts {
  std::string header;
  std::vector<std::string> blocks;
  std::string Join() const;
};
CompressedParts SplitCompressed(const std::string& bytes);

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_LEXICON_TEST_UTIL_H_
