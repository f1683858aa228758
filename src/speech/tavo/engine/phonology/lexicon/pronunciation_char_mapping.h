// The phone mapping of the compressed lexicon: a dictionary whose keys are
// the phone symbols; a symbol's key id is its phone code, the byte that
// stands for it in coded pronunciations. Only codes 0 to 127 resolve.

#ifndef SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_PRONUNCIATION_CHAR_MAPPING_H_
#define SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_PRONUNCIATION_CHAR_MAPPING_H_

#include <string>

#include "speech/tavo/engine/common/core/marisa_dictionary.h"

namespace speech {
namespace tavo {

class FileResource;

class PronunciationCharMapping {
 public:
  // Reads or writes the mapping's dictionary block.
  bool Load(FileResource* resource) { return mapping_.Load(resource); }
  bool Save(FileResource* resource) const { return mapping_.Save(resource); }

  // The symbol of phone code `code` (a coded byte read as a signed 8-bit
  // value) into `*phone`; false, after an Error, when it does not resolve.
  bool Decode(int code, std::string* phone) const;

 private:
  friend class MarisaLexiconBuilder;

  MarisaDictionary mapping_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_PRONUNCIATION_CHAR_MAPPING_H_
