/*
 * Byte-string helpers for splitting, integer parsing, joining, trimming, substitution and quoting,
 * with no locale involved. Both SplitString overloads share one template that drops empty fields,
 * while ToIntVector keeps them. The numeric ToString templates print each value through a Format
 * overload chosen by element type, and are explicitly instantiated here for float and int only.
 * after() returns a copy of the shared EmptyString when no separator is found.
 */
#include "speech/tavo/engine/common/core/string_utils.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace speech {
namespace tavo {

const std::string EmptyString;

namespace string_utils {
namespace {

// Splits at every byte for which `is_separator` holds, dropping empty fields.
template <typename IsSeparator>
std::vector<std::string> SplitNonEmpty(const std::string& text,
                                       IsSeparator is_separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  // The loop runs to i == size so that the last field is emitted. Empty fields between adjacent
  // separators fail the i > start test, so ",a,,b," gives "a" and "b".
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || is_separator(text[i])) {
      if (i > start) fields.emplace_back(text, start, i - start);
      start = i + 1;
    }
  }
  return fields;
}

// strtol in base 10, saturated to the 32-bit range.
int32_t ParseInt32(const char* text) {
  // Leading digits are read and trailing text is ignored, so "7abc" gives 7, a field with no
  // digits gives 0, and "99999999999" gives MAX_INT32.
  long value = strtol(text, nullptr, 10);
  if (value > MAX_INT32) return MAX_INT32;
  if (value < MIN_INT32) return MIN_INT32;
  return static_cast<int32_t>(value);
}

std::string Format(int value) {
  // 1000 bytes holds any "%d" value and even MAX_FLOAT in "%f" form, which takes 46 characters.
  char buffer[1000];
  snprintf(buffer, sizeof(buffer), "%d", value);
  return buffer;
}

std::string Format(float value) {
  char buffer[1000];
  snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(value));
  return buffer;
}

}  // namespace

std::vector<std::string> SplitString(const std::string& text, char separator) {
  return SplitNonEmpty(text, [separator](char c) { return c == separator; });
}

std::vector<std::string> SplitString(const std::string& text,
                                     const std::string& separators) {
  return SplitNonEmpty(text, [&separators](char c) {
    return separators.find(c) != std::string::npos;
  });
}

std::vector<int32_t> ToIntVector(const std::string& text, char separator) {
  // Trimming first means a text of only blanks or line ends yields no values rather than one 0.
  std::string copy = text;
  StripWhitespace(&copy);
  std::vector<int32_t> values;
  if (copy.empty()) return values;
  size_t start = 0;
  while (true) {
    size_t end = copy.find(separator, start);
    // For the last field end is npos, and substr with npos takes the rest. A trailing separator
    // therefore leaves a final empty field parsed as 0, so "1," gives {1, 0}.
    std::string field =
        copy.substr(start, end == std::string::npos ? end : end - start);
    values.push_back(ParseInt32(field.c_str()));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return values;
}

std::string ToString(const std::vector<std::string>& parts,
                     const std::string& separator) {
  std::string result;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += separator;
    result += parts[i];
  }
  return result;
}

std::string UnSplitString(const std::vector<std::string>& parts) {
  return ToString(parts, " ");
}

template <typename T>
std::string ToString(const T* values, int32_t count,
                     const std::string& separator) {
  std::string result;
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0) result += separator;
    // Format is picked by T: a float prints as "%f", so 1.0f becomes "1.000000", and an int prints
    // as "%d".
    result += Format(values[i]);
  }
  return result;
}

template <typename T>
std::string ToString(const std::vector<T>& values,
                     const std::string& separator) {
  return ToString(values.data(), static_cast<int32_t>(values.size()),
                  separator);
}

// The templates are defined only in this file, so these three instantiations are what other files
// can link against.
template std::string ToString<float>(const float*, int32_t, const std::string&);
template std::string ToString<float>(const std::vector<float>&,
                                     const std::string&);
template std::string ToString<int>(const std::vector<int>&, const std::string&);

void StripWhitespace(std::string* text) {
  size_t begin = 0;
  while (begin < text->size() &&
         ((*text)[begin] == ' ' || (*text)[begin] == '\t')) {
    ++begin;
  }
  size_t end = text->size();
  // The trailing trim also drops CR and LF but the leading one does not, so " \r\na\r\n" becomes
  // "\r\na".
  while (end > begin) {
    char c = (*text)[end - 1];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
    --end;
  }
  *text = text->substr(begin, end - begin);
}

void remove(std::string* text, char c) {
  std::string kept;
  kept.reserve(text->size());
  for (char b : *text) {
    if (b != c) kept.push_back(b);
  }
  text->swap(kept);
}

void gsub(std::string* text, const std::string& pattern,
          const std::string& replacement) {
  // An empty pattern matches at every position, so the loop below would never end on it.
  if (pattern.empty()) return;
  size_t pos = 0;
  while ((pos = text->find(pattern, pos)) != std::string::npos) {
    text->replace(pos, pattern.size(), replacement);
    // Skipping past the inserted text keeps it from being matched again: replacing "a" by "aa" in
    // "aa" gives "aaaa" and stops.
    pos += replacement.size();
  }
}

std::string ToLower(const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

std::string after(const std::string& text, char separator) {
  size_t pos = text.find(separator);
  if (pos == std::string::npos) return EmptyString;
  return text.substr(pos + 1);
}

std::string after(const std::string& text, const std::string& separator) {
  // An empty separator is found at 0, so the whole text is returned.
  size_t pos = text.find(separator);
  if (pos == std::string::npos) return EmptyString;
  return text.substr(pos + separator.size());
}

std::string QuoteString(const std::string& text) {
  std::string result = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') result.push_back('\\');
    result.push_back(c);
  }
  result.push_back('"');
  return result;
}

bool IsUnescapedQuote(const std::string& text, int32_t position) {
  if (position < 0 || static_cast<size_t>(position) >= text.size()) {
    return false;
  }
  if (text[position] != '"') return false;
  int backslashes = 0;
  // Counts the run of backslashes just before the quote; an odd count means the last one escapes
  // it. Two backslashes escape each other and leave the quote unescaped.
  for (int32_t i = position - 1; i >= 0 && text[i] == '\\'; --i) {
    ++backslashes;
  }
  return backslashes % 2 == 0;
}

bool IsInt(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  long value = strtol(begin, &end, 10);
  // For empty text end equals begin, so "" passes with value 0. A trailing blank stops strtol
  // early and fails here.
  if (end != begin + text.size()) return false;  // Also rejects inner NULs.
  // The strict comparisons reject the 32-bit limits themselves as well as anything past them.
  return value > MIN_INT32 && value < MAX_INT32;
}

}  // namespace string_utils
}  // namespace tavo
}  // namespace speech
