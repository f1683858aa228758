// Reads the pronouncing dictionary of Debian's festlex-cmu package
// (cmudict-0.4.out): a first line "MNCL", then one entry a line,
//
//   ("hundred" nil (((hh ah n) 1) ((d r ax d) 0)))
//
// spelling, part of speech, and the syllables, each a phone list and a
// stress digit. Malformed lines and lines with unknown phones are reported
// with name:line and skipped.

#ifndef SPEECH_TAVO_VOICE_BUILD_CMUDICT_H_
#define SPEECH_TAVO_VOICE_BUILD_CMUDICT_H_

#include <set>
#include <string>
#include <vector>

namespace speech {
namespace tavo {

struct DictSyllable {
  std::vector<std::string> phones;
  int stress = 0;
};

struct DictEntry {
  std::string spelling;  // as written in the file
  std::vector<DictSyllable> syllables;
};

// Parses `text` (the file's contents; `name` for messages). Entries go to
// *entries in file order; *skipped counts the lines left out. False when
// the text is empty or its first line is not "MNCL".
bool ParseCmudict(const std::string& text, const std::string& name,
                  const std::set<std::string>& phones,
                  std::vector<DictEntry>* entries, int* skipped);

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_VOICE_BUILD_CMUDICT_H_
