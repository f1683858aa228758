// The function-word list of a voice (voices/en-us/function_words.txt): one
// "word category" line per word, blank lines and lines starting with '#'
// skipped. The categories are the parts of speech the open voice's labels
// give function words.

#ifndef SPEECH_TAVO_VOICE_BUILD_FUNCTION_WORDS_H_
#define SPEECH_TAVO_VOICE_BUILD_FUNCTION_WORDS_H_

#include <string>
#include <utility>
#include <vector>

namespace speech {
namespace tavo {

// "det", "in", "to", "cc", "md", "aux", "pps", "wp", "other".
const std::vector<std::string>& FunctionWordCategories();

// The lines of a list file that are not blank or comments, stripped, with
// their numbers counted from 1.
std::vector<std::pair<int, std::string>> ContentLines(const std::string& text);

// Splits one content line into its word and category (blanks and tabs
// separate them). False for another number of fields or an unknown category.
bool SplitFunctionWordLine(const std::string& line, std::string* word,
                           std::string* category);

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_VOICE_BUILD_FUNCTION_WORDS_H_
