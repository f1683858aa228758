// The compressed, read-only voice lexicon (lexicon type 4): the "Format 05"
// file of seven trie blocks, used in place when the file is memory-mapped.
//
// Word ids are numeric (decimal digits: the key id of the word's coded
// pronunciation, shared by words that sound alike) or fixed (any other
// text, stored verbatim and mapped to a numeric id). The word id "sil" is
// answered without look-up. Spellings lead to the word ids by index keys
// (the spelling followed by a decimal index 0, 1, ...). Per-word spellings,
// syntax classes and comments are not kept.
//
// File: "VIRELLE lexicon\n" "Format 05\n" (plus one more "\n" when the body
// starts with a line break), then the blocks
//   1 spelling trie              key-value trie: spelling+k -> numeric id
//   2 spelling to fixed words    key-value trie: spelling+k -> fixed key id
//   3 words to pron trie         key-value trie: fixed id -> numeric id
//   4 pron trie                  dictionary of coded pronunciations
//   5 phone mapping              dictionary of phone symbols
//   6 pruned spellings           dictionary of valid spellings without ids
//   7 fixed words                dictionary of fixed ids
// back to back without alignment.

#ifndef SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_MARISA_LEXICON_H_
#define SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_MARISA_LEXICON_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/marisa_dictionary.h"
#include "speech/tavo/engine/common/core/marisa_key_value_trie.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/marisa_pronunciation_coder.h"

namespace speech {
namespace tavo {

class MarisaLexicon : public Lexicon {
 public:
  MarisaLexicon();
  ~MarisaLexicon() override;

  // The phones of a variant; with `drop_separators` false a variant that
  // another follows keeps "|" as its last element.
  std::vector<std::string> PronAsVector(const std::string& word_id, int variant,
                                        bool drop_separators) const;

  // Lexicon. Operations marked unsupported log an Error and answer empty.
  void Clear() override;  // Does nothing.
  bool Contains(const std::string& word_id) const override;
  bool ContainsPron(const std::string& word_id,
                    const std::string& pron_id) const override;
  std::vector<std::string> AllProns(const std::string& word_id) const override;
  std::map<std::string, std::string> AllPronsMap(
      const std::string& word_id) const override;
  int NumProns(const std::string& word_id) const override;
  std::string Pron(const std::string& word_id, int variant) const override;
  std::string PronMap(const std::string& word_id,
                      const std::string& pron_id) const override;
  std::vector<std::string> PronAsVector(const std::string& word_id,
                                        int variant) const override;
  std::vector<std::string> AllSpellings(
      const std::string& word_id) const override;  // Unsupported.
  std::string Spelling(const std::string& word_id,
                       int variant) const override;  // Unsupported.
  std::vector<std::string> WordIdsFromSpelling(
      const std::string& spelling) const override;
  std::vector<std::string> AllWordIds() const override;    // Unsupported.
  std::vector<std::string> AllSpellings() const override;  // Unsupported.
  bool IsValidSpelling(const std::string& spelling) const override;
  int Size() const override;  // Unsupported.
  // Reads the seven blocks at the resource's position (after the header).
  bool Load(FileResource* resource, bool flag) override;
  // Writes the header and the seven blocks.
  bool Save(FileResource* resource) const override;
  std::string ToString(const std::string& word_id) const override;  // Unsup.
  // Checks that this lexicon reproduces the combined lexicon `other`:
  // spelling by spelling, the word ids in order and all their
  // pronunciations.
  bool CompareToOther(const Lexicon& other) const override;

 private:
  friend class MarisaLexiconBuilder;

  // The numeric id behind `word_id` (fixed ids through the words-to-pron
  // trie); false when there is none ("sil" is not handled here).
  bool ResolveWordId(const std::string& word_id, uint32_t* numeric) const;
  // Every variant of `word_id`; empty when it does not resolve.
  std::vector<std::vector<std::string>> Variants(
      const std::string& word_id) const;

  MarisaKeyValueTrie<unsigned int> spelling_trie_;
  MarisaPronunciationCoder pron_coder_;
  MarisaKeyValueTrie<unsigned int> spelling_to_fixed_words_trie_;
  MarisaKeyValueTrie<unsigned int> words_to_pron_trie_;
  MarisaDictionary fixed_words_dictionary_;
  MarisaDictionary pruned_spelling_dictionary_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_MARISA_LEXICON_H_
