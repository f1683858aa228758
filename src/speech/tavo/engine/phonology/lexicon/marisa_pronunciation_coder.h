// The pronunciations of the compressed lexicon: a dictionary of coded
// pronunciations and the phone mapping that decodes them.
//
// A coded pronunciation holds one byte per phone (its phone code) and every
// variant of a word in variant order, separated by the phone "|". Its key
// id in the dictionary is the numeric word id of the words that have it.

#ifndef SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_MARISA_PRONUNCIATION_CODER_H_
#define SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_MARISA_PRONUNCIATION_CODER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/marisa_dictionary.h"
#include "speech/tavo/engine/phonology/lexicon/pronunciation_char_mapping.h"

namespace speech {
namespace tavo {

class FileResource;

class MarisaPronunciationCoder {
 public:
  // The phone that separates variants.
  static constexpr char kSeparator[] = "|";

  // Reads or writes the pronunciation dictionary and the phone mapping, in
  // that order.
  bool Load(FileResource* resource);
  bool Save(FileResource* resource) const;

  // Every phone of numeric word id `word_id`, separators included, into
  // `*phones`; false, after Errors, when the key or a phone does not
  // resolve.
  bool Decode(uint32_t word_id, std::vector<std::string>* phones) const;

  // The phones of variant `variant` of `word_id`. With `drop_separators`
  // false a variant followed by another keeps "|" as its last phone. Empty,
  // after an Error, for a variant beyond the last or a key that does not
  // decode.
  std::vector<std::string> PronAsVector(uint32_t word_id, int variant,
                                        bool drop_separators) const;

  // The variants of `word_id` (each without separator), or false after an
  // Error when the key does not decode.
  bool AllVariants(uint32_t word_id,
                   std::vector<std::vector<std::string>>* variants) const;

 private:
  friend class MarisaLexiconBuilder;

  MarisaDictionary pron_trie_;
  PronunciationCharMapping phone_mapping_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_MARISA_PRONUNCIATION_CODER_H_
