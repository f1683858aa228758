// Byte-string helpers for the engine's small text formats, the numeric-limit
// constants and the shared empty string.
//
// Everything works on bytes: UTF-8 passes through unchanged; only ASCII is
// lower-cased here (other letters go through the case converter).

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_STRING_UTILS_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_STRING_UTILS_H_

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace speech {
namespace tavo {

// MIN_FLOAT and MIN_DOUBLE are the smallest positive normalised values.
static const float MAX_FLOAT = std::numeric_limits<float>::max();
static const float MIN_FLOAT = std::numeric_limits<float>::min();
static const float INF_FLOAT = std::numeric_limits<float>::infinity();
static const double MAX_DOUBLE = std::numeric_limits<double>::max();
static const double MIN_DOUBLE = std::numeric_limits<double>::min();
static const double INF_DOUBLE = std::numeric_limits<double>::infinity();
static const int16_t MAX_INT16 = 32767;
static const int16_t MIN_INT16 = -32768;
static const uint16_t MAX_UINT16 = 65535;
static const uint16_t MIN_UINT16 = 0;
static const int32_t MAX_INT32 = 2147483647;
static const int32_t MIN_INT32 = -2147483647 - 1;
static const uint32_t MAX_UINT32 = 4294967295u;
static const uint32_t MIN_UINT32 = 0;

// One process-wide empty string.
extern const std::string EmptyString;

namespace string_utils {

// The non-empty fields of `text` between separators.
std::vector<std::string> SplitString(const std::string& text, char separator);
// The same with every byte of `separators` a separator.
std::vector<std::string> SplitString(const std::string& text,
                                     const std::string& separators);

// Trims `text`, then converts each field (empty ones included) as strtol
// does, saturating at the 32-bit limits; a field without digits gives 0.
std::vector<int32_t> ToIntVector(const std::string& text, char separator);

// Joins with `separator` between neighbours.
std::string ToString(const std::vector<std::string>& parts,
                     const std::string& separator);
// Joins with one blank.
std::string UnSplitString(const std::vector<std::string>& parts);

// Prints each value ("%d" for integers, "%f" for floats) and joins them.
template <typename T>
std::string ToString(const T* values, int32_t count,
                     const std::string& separator);
template <typename T>
std::string ToString(const std::vector<T>& values,
                     const std::string& separator);

// Removes leading blanks and tabs and trailing blanks, tabs, CRs and LFs.
void StripWhitespace(std::string* text);
// Erases every occurrence of `c`.
void remove(std::string* text, char c);
// Replaces each non-overlapping occurrence of `pattern`, left to right;
// replaced text is not searched again. An empty pattern changes nothing.
void gsub(std::string* text, const std::string& pattern,
          const std::string& replacement);
// ASCII lower-casing; all other bytes are copied unchanged.
std::string ToLower(const std::string& text);
// What follows the first separator; empty when there is none.
std::string after(const std::string& text, char separator);
std::string after(const std::string& text, const std::string& separator);
// The text in double quotes with '\' before every '\' and '"'.
std::string QuoteString(const std::string& text);
// True if a '"' stands at `position` preceded by an even number of '\'.
bool IsUnescapedQuote(const std::string& text, int32_t position);
// True if the whole text is a decimal integer strictly between MIN_INT32 and
// MAX_INT32 (leading blanks and a sign allowed; the empty text counts as 0).
bool IsInt(const std::string& text);

}  // namespace string_utils
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_STRING_UTILS_H_
