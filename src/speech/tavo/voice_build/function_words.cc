/*
 * Holds the fixed list of function-word categories and the two parsing steps for a list file.
 * ContentLines keeps the numbered lines that are neither blank nor comments, and
 * SplitFunctionWordLine turns one of them into a word and a category checked against that list.
 */
#include "speech/tavo/voice_build/function_words.h"

#include <algorithm>
#include <sstream>

#include "speech/tavo/engine/common/core/string_utils.h"

namespace speech {
namespace tavo {

const std::vector<std::string>& FunctionWordCategories() {
  // Allocated once and never freed, so the returned reference stays valid for the whole process.
  static const std::vector<std::string>* const categories =
      new std::vector<std::string>{"det", "in",  "to", "cc",   "md",
                                   "aux", "pps", "wp", "other"};
  return *categories;
}

std::vector<std::pair<int, std::string>> ContentLines(const std::string& text) {
  std::vector<std::pair<int, std::string>> lines;
  std::istringstream in(text);
  std::string line;
  // Skipped lines are counted too, so the numbers match the file's own line numbers.
  for (int number = 1; std::getline(in, line); ++number) {
    string_utils::StripWhitespace(&line);
    if (line.empty() || line[0] == '#') continue;
    lines.emplace_back(number, line);
  }
  return lines;
}

bool SplitFunctionWordLine(const std::string& line, std::string* word,
                           std::string* category) {
  std::vector<std::string> tokens;
  for (const std::string& field : string_utils::SplitString(line, " \t")) {
    if (!field.empty()) tokens.push_back(field);
  }
  const std::vector<std::string>& known = FunctionWordCategories();
  // For example "the det" gives the and det; "the det x" or "the noun" gives false and leaves both
  // outputs untouched.
  if (tokens.size() != 2 ||
      std::find(known.begin(), known.end(), tokens[1]) == known.end()) {
    return false;
  }
  *word = tokens[0];
  *category = tokens[1];
  return true;
}

}  // namespace tavo
}  // namespace speech
