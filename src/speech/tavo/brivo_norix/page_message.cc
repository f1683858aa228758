/*
 * Splits a page message into a command and arguments at colons, honouring backslash escapes, and
 * parses numeric arguments strictly. The whole text must be consumed, with no leading white space,
 * and the value must lie within range.
 */
#include "speech/tavo/brivo_norix/page_message.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace speech_tavo_brivo_norix {

PageMessage SplitPageMessage(const std::string& text) {
  PageMessage message;
  std::string field;
  const size_t n = text.size();
  for (size_t i = 0; i <= n; ++i) {
    // A backslash makes the next character literal, so "a\:b" is the single field "a:b"; a
    // trailing backslash is kept as an ordinary character.
    if (i < n && text[i] == '\\' && i + 1 < n) {
      field += text[++i];
      continue;
    }
    // Reaching i == n flushes the last field, so "speak::x" gives command "speak" with args "" and
    // "x"; an empty first field leaves command empty, and the next field fills it.
    if (i == n || text[i] == ':') {
      if (message.command.empty()) {
        message.command = field;
      } else {
        message.args.push_back(field);
      }
      field.clear();
      continue;
    }
    field += text[i];
  }
  return message;
}

namespace {

// strtoll and strtod accept leading white space; the page's numbers may not
// have any.
bool StartsLikeANumber(const std::string& text) {
  return !text.empty() && !isspace(static_cast<unsigned char>(text[0]));
}

}  // namespace

bool ParseInt64(const std::string& text, int64_t* value) {
  if (!StartsLikeANumber(text)) return false;
  errno = 0;
  char* end = nullptr;
  const long long parsed = strtoll(text.c_str(), &end, 10);
  // This rejects overflow (ERANGE) and trailing text such as "12x" or "12 ".
  if (errno != 0 || end != text.c_str() + text.size()) return false;
  *value = parsed;
  return true;
}

bool ParseInt32(const std::string& text, int32_t* value) {
  int64_t parsed;
  // The check is done on the 64-bit value, so "3000000000" fails here instead of wrapping.
  if (!ParseInt64(text, &parsed) || parsed < INT32_MIN || parsed > INT32_MAX) {
    return false;
  }
  *value = static_cast<int32_t>(parsed);
  return true;
}

bool ParseFiniteDouble(const std::string& text, double* value) {
  if (!StartsLikeANumber(text)) return false;
  errno = 0;
  char* end = nullptr;
  const double parsed = strtod(text.c_str(), &end);
  // This also rejects "inf" and "nan", which strtod accepts.
  if (errno != 0 || end != text.c_str() + text.size() ||
      !std::isfinite(parsed)) {
    return false;
  }
  *value = parsed;
  return true;
}

}  // namespace speech_tavo_brivo_norix
