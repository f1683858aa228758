// The page's string commands: splitting a message into its command and
// arguments, and reading the numbers in the arguments.
//
// A message is fields separated by colons. A backslash that is not the last
// character takes the next character into the field as it is (so "\:" is a
// colon inside a field and "\\" one backslash); a backslash at the very end
// is an ordinary character. The first non-empty field is the command; empty
// fields before it are dropped, and every field after it, empty or not, is an
// argument.

#ifndef SPEECH_TAVO_BRIVO_NORIX_PAGE_MESSAGE_H_
#define SPEECH_TAVO_BRIVO_NORIX_PAGE_MESSAGE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace speech_tavo_brivo_norix {

struct PageMessage {
  std::string command;
  std::vector<std::string> args;
};

PageMessage SplitPageMessage(const std::string& text);

// Whole-text conversions: false for an empty text, text that is not a number
// in base 10, trailing characters, or a value out of range. Leading white
// space is not allowed either.
bool ParseInt32(const std::string& text, int32_t* value);
bool ParseInt64(const std::string& text, int64_t* value);
// A finite number in the C library's decimal notation.
bool ParseFiniteDouble(const std::string& text, double* value);

}  // namespace speech_tavo_brivo_norix

#endif  // SPEECH_TAVO_BRIVO_NORIX_PAGE_MESSAGE_H_
