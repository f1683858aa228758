// TokenizerBasic: cuts one UTF-8 text into token items of the token stream:
// runs of letters ("WORD"), runs of ASCII digits ("NUM"), single punctuation
// marks ("PUNCT") and runs of other, non-printable characters ("OTHER").
// White space makes no token; it is recorded on the token before it as
// "trailing_filler" with "next_space" true. Each character may first be
// replaced by a configured string ("text_norm.tokenizer.utf8").
//
// Token positions count code points of the call's text after replacement:
// "start_char" is the index of the token's first character and "end_char"
// the index after its last.
//
// Character classes follow the locale that "text_norm.encoding" names
// (ctype_locale.h); the process-wide locale is never changed.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_TOKENIZER_TOKENIZER_BASIC_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_TOKENIZER_TOKENIZER_BASIC_H_

#include <locale.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace tavo {

class TokenizerBasic {
 public:
  // A replacement, decoded: its code points and their one-character
  // strings.
  struct Replacement {
    std::vector<int32_t> code_points;
    std::vector<std::string> characters;
  };

  TokenizerBasic();
  virtual ~TokenizerBasic() = default;

  // Selects the character-type locale of "text_norm.encoding" and fills the
  // replacement table from "text_norm.tokenizer.utf8" with the escapes of
  // "text_norm.escape.special_sequences" / "special_chars" (only when all
  // three keys exist). Entries are visited in byte order of their keys; a
  // code point claimed twice keeps its first replacement, and empty
  // replacements and sequences without a special character are skipped,
  // each with a warning. False, after an error naming the key, when one of
  // these keys holds a value of the wrong kind. Table insertions never
  // overwrite, so a second call with the same map changes nothing.
  bool Setup(const TreeMap* params);

  // Appends the tokens of `text` to the token stream of `utterance`, each
  // with "foreign_language" when `foreign_language` is not empty, and
  // returns how many it made (0 for a null utterance).
  int AppendTokensToUtt(LinguisticUtterance* utterance, const std::string& text,
                        const std::string& foreign_language) const;

  const std::map<int32_t, Replacement>& replacements() const {
    return replacements_;
  }

 private:
  // Reads the replacement table; false on a value of the wrong kind.
  bool ReadReplacements(const TreeMap& params);
  // The class of `c` (see the .cc) given its neighbours.
  int Classify(int32_t c, int32_t previous, int32_t next) const;

  std::vector<int32_t> intra_word_chars_;
  std::map<int32_t, Replacement> replacements_;
  std::map<std::string, std::string> escapes_;
  locale_t locale_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_TOKENIZER_TOKENIZER_BASIC_H_
