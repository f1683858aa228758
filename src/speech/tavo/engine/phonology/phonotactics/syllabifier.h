// Turns a flat phoneme list predicted for an unknown word into a
// pronunciation: consonant clusters the voice forbids are broken by the
// legalizing vowel, syllable boundaries are placed, and every vowel gets a
// stress mark. All three read the voice's Phonotactics.

#ifndef SPEECH_TAVO_ENGINE_PHONOLOGY_PHONOTACTICS_SYLLABIFIER_H_
#define SPEECH_TAVO_ENGINE_PHONOLOGY_PHONOTACTICS_SYLLABIFIER_H_

#include <string>
#include <vector>

#include "speech/tavo/engine/phonology/phonotactics/phonotactics.h"

namespace speech {
namespace tavo {

// Inserts the legalizing vowel so that every consonant run splits into a
// legal coda and a legal onset; an empty list becomes that vowel alone.
std::vector<std::string> LegalizeClusters(const Phonotactics& rules,
                                          std::vector<std::string> phones);

// Places `separator` between each two vowels, giving each vowel the longest
// legal onset. A word-initial consonant run stays whole in the first
// syllable; a list without vowels comes back unchanged.
std::vector<std::string> SyllabifyPhones(const Phonotactics& rules,
                                         const std::vector<std::string>& phones,
                                         const std::string& separator);

// Appends a stress mark to every vowel of the syllabified `tokens`: "1" on
// the syllable the stress rules (spelling accents, marking phonemes,
// position rules) choose, else on the first full vowel; "2" on other full
// vowels; the reduced mark on reduced vowels.
std::vector<std::string> AssignStress(const Phonotactics& rules,
                                      std::vector<std::string> tokens,
                                      const std::string& spelling,
                                      const std::string& separator);

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_PHONOLOGY_PHONOTACTICS_SYLLABIFIER_H_
