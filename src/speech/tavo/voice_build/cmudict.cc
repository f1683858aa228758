/*
 * Reads a festival-format pronouncing dictionary into entries, each holding a spelling and its
 * stressed syllables. ParseCmudict checks the "MNCL" header, then passes each later line to
 * ParseEntry, which walks it with a LineParser cursor. A line that fails is reported with its
 * number and counted as skipped; it does not end the parse. The part of speech is read but not
 * kept, and every phone must belong to the caller's set.
 */
#include "speech/tavo/voice_build/cmudict.h"

#include <cctype>
#include <sstream>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace {

// A cursor over one line of the dictionary.
class LineParser {
 public:
  // Only a reference is held, so the line must outlive the parser.
  explicit LineParser(const std::string& line) : line_(line) {}

  void SkipSpaces() {
    while (pos_ < line_.size() &&
           (line_[pos_] == ' ' || line_[pos_] == '\t' || line_[pos_] == '\r')) {
      ++pos_;
    }
  }
  bool Eat(char c) {
    SkipSpaces();
    if (pos_ < line_.size() && line_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool Peek(char c) {
    SkipSpaces();
    return pos_ < line_.size() && line_[pos_] == c;
  }
  // A run of characters other than blanks and parentheses.
  bool Atom(std::string* atom) {
    SkipSpaces();
    const size_t start = pos_;
    while (pos_ < line_.size() && line_[pos_] != ' ' && line_[pos_] != '\t' &&
           line_[pos_] != '(' && line_[pos_] != ')' && line_[pos_] != '"') {
      ++pos_;
    }
    atom->assign(line_, start, pos_ - start);
    return !atom->empty();
  }
  bool Quoted(std::string* text) {
    if (!Eat('"')) return false;
    // The quoted text ends at the next quote, with no escapes.
    const size_t end = line_.find('"', pos_);
    if (end == std::string::npos) return false;
    text->assign(line_, pos_, end - pos_);
    pos_ = end + 1;
    return true;
  }
  bool AtEnd() {
    SkipSpaces();
    // A trailing '\r' from a CRLF file counts as a blank, so such lines still end cleanly.
    return pos_ == line_.size();
  }

 private:
  const std::string& line_;
  size_t pos_ = 0;
};

// One entry; *message says what is wrong otherwise.
bool ParseEntry(const std::string& line, const std::set<std::string>& phones,
                DictEntry* entry, std::string* message) {
  LineParser parser(line);
  std::string pos;
  // The spelling must be non-empty and free of blanks, tabs and backslashes, so "(\"ice cream\"
  // nil ...)" fails here.
  if (!parser.Eat('(') || !parser.Quoted(&entry->spelling) ||
      entry->spelling.empty() ||
      entry->spelling.find_first_of(" \t\\") != std::string::npos ||
      !parser.Atom(&pos) || !parser.Eat('(')) {
    *message =
        "expected (\"spelling\" pos (syllables...)) with a spelling "
        "of one word";
    return false;
  }
  // Each pass reads one "((phones...) stress)". When no further '(' follows, the two ')' below
  // close the syllable list and the entry.
  while (parser.Eat('(')) {
    DictSyllable syllable;
    if (!parser.Eat('(')) {
      *message = "expected a syllable's phone list";
      return false;
    }
    std::string atom;
    while (parser.Atom(&atom)) {
      if (phones.count(atom) == 0) {
        *message = "unknown phone \"" + atom + "\"";
        return false;
      }
      syllable.phones.push_back(atom);
    }
    // The stress is one digit from 0 to 2; "((hh ah n) 1)" gives phones hh ah n with stress 1.
    if (!parser.Eat(')') || syllable.phones.empty() || !parser.Atom(&atom) ||
        atom.size() != 1 || atom[0] < '0' || atom[0] > '2' ||
        !parser.Eat(')')) {
      *message = "expected ((phones...) stress)";
      return false;
    }
    syllable.stress = atom[0] - '0';
    entry->syllables.push_back(std::move(syllable));
  }
  // An empty syllable list "()" is rejected here.
  if (!parser.Eat(')') || !parser.Eat(')') || !parser.AtEnd() ||
      entry->syllables.empty()) {
    *message = "expected the end of the entry";
    return false;
  }
  return true;
}

}  // namespace

bool ParseCmudict(const std::string& text, const std::string& name,
                  const std::set<std::string>& phones,
                  std::vector<DictEntry>* entries, int* skipped) {
  std::istringstream lines(text);
  std::string line;
  // getline keeps a '\r', so the header of a CRLF file is accepted as "MNCL\r".
  if (!std::getline(lines, line) || (line != "MNCL" && line != "MNCL\r")) {
    TAVO_ERROR("%s:1: not a festival dictionary (no \"MNCL\" line)",
               name.c_str());
    return false;
  }
  int number = 1;
  *skipped = 0;
  // Blank lines fail at the first '(' and are counted as skipped.
  while (std::getline(lines, line)) {
    ++number;
    DictEntry entry;
    std::string message;
    if (ParseEntry(line, phones, &entry, &message)) {
      // Entries are appended; *entries is not cleared first.
      entries->push_back(std::move(entry));
    } else {
      TAVO_ERROR("%s:%d: %s; line skipped", name.c_str(), number,
                 message.c_str());
      ++*skipped;
    }
  }
  // True even when every entry line was skipped; false comes only from a missing header.
  return true;
}

}  // namespace tavo
}  // namespace speech
