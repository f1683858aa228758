// The text form of a combined lexicon (what CombinedLexicon::Save writes)
// read back into the binary form that CombinedLexicon::Load reads. For the
// build tool and tests.

#ifndef SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_LEXICON_TEXT_H_
#define SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_LEXICON_TEXT_H_

#include <string>

namespace speech {
namespace tavo {

// The header field of a binary combined lexicon, which the loader reads as
// its two header tokens.
extern const char kCombinedLexiconHeader[];

// Parses the text form into the binary form (header field first, holding
// kCombinedLexiconHeader). False, after an Error, when the text does not
// parse or misses a required field.
bool CombinedLexiconTextToBinary(const std::string& text, std::string* binary);

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_LEXICON_TEXT_H_
