// Small readers for the engine's text-based voice files, and the base name of
// a path.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_FILE_UTILS_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_FILE_UTILS_H_

#include <string>

#include "speech/tavo/engine/common/core/file_resource.h"

namespace speech {
namespace tavo {
namespace file_utils {

// The part of `path` after its last '/'; the path itself when it has no '/'
// or ends with one. Only '/' separates.
std::string Filename(const std::string& path);

// The next line of any length, without its line break, leading blanks and
// tabs, and trailing blanks, tabs, CRs and LFs. Empty at the end of the data
// (as for an empty line; tell them apart with eof()).
std::string getline(FileResource* resource);

// The next token delimited by space or control characters ("C" locale).
// Tokens longer than 8192 bytes are cut there; the rest starts the next
// token. Empty at the end of the data.
std::string GetToken(FileResource* resource);

// Reads a token and logs an error when it differs from `expected`.
void Expect(const std::string& expected, FileResource* resource);

}  // namespace file_utils
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_FILE_UTILS_H_
