// The generic comparison of two lexicons: word ids, first pronunciations
// and spellings with their word ids. The default of Lexicon::CompareToOther.

#ifndef SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_LEXICON_COMPARATOR_H_
#define SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_LEXICON_COMPARATOR_H_

#include <cstddef>
#include <string>
#include <vector>

namespace speech {
namespace tavo {

class Lexicon;

// The first position at which two lists of equal length differ, or their
// length when they do not.
size_t FirstDifference(const std::vector<std::string>& a,
                       const std::vector<std::string>& b);

// True when nothing differs; the first difference is logged as an Error.
// Lexicons of which neither is combined are not compared (true, with a
// Warn).
bool CompareLexicons(const Lexicon& self, const Lexicon& other);

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_LEXICON_COMPARATOR_H_
