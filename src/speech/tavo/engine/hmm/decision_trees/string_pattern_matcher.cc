#include "speech/tavo/engine/hmm/decision_trees/string_pattern_matcher.h"

#include <cstring>

namespace speech {
namespace tavo {
namespace hmm {
namespace {

// Whether `literal` (of `length` bytes, no wildcards) occurs in `text`.
bool ContainsLiteral(const char* text, size_t text_length, const char* literal,
                     size_t length) {
  if (length == 0) return true;
  const char* end = text + text_length;
  const char* position = text;
  while (position < end) {
    const char* found = static_cast<const char*>(
        memchr(position, literal[0], static_cast<size_t>(end - position)));
    if (found == nullptr) return false;
    if (static_cast<size_t>(end - found) < length) return false;
    if (memcmp(found, literal, length) == 0) return true;
    position = found + 1;
  }
  return false;
}

// Anchored wildcard match without recursion: on a mismatch the last star
// seen absorbs one more character and matching resumes after it. Earlier
// stars never need to absorb more, so the work is bounded by the product of
// the lengths.
bool WildcardMatch(const char* text, const char* pattern) {
  const char* star = nullptr;    // Pattern position after the last star.
  const char* resume = nullptr;  // Text position that star absorbs up to.
  while (*text != '\0') {
    if (*pattern == '*') {
      while (*pattern == '*') ++pattern;
      star = pattern;
      resume = text;
    } else if (*pattern != '\0' && (*pattern == '?' || *pattern == *text)) {
      ++pattern;
      ++text;
    } else if (star != nullptr) {
      pattern = star;
      text = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

}  // namespace

bool StringPatternMatcher::Match(const char* text, const char* pattern) {
  int stars = 0;
  int question_marks = 0;
  int fixed = 0;
  size_t pattern_length = 0;
  for (const char* p = pattern; *p != '\0'; ++p, ++pattern_length) {
    if (*p == '*') {
      ++stars;
    } else {
      ++fixed;
      if (*p == '?') ++question_marks;
    }
  }
  const size_t text_length = strlen(text);
  if (stars == 2 && question_marks == 0 && pattern[0] == '*' &&
      pattern[pattern_length - 1] == '*') {
    return ContainsLiteral(text, text_length, pattern + 1, pattern_length - 2);
  }
  return DPMatch(text, pattern, 0, static_cast<int>(text_length) - fixed);
}

bool StringPatternMatcher::DPMatch(const char* text, const char* pattern,
                                   int consumed, int limit) {
  if (consumed > limit) return false;
  // Every successful match lets the stars absorb exactly the text length
  // minus the pattern's fixed characters; the budget must cover that.
  long long fixed = 0;
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (*p != '*') ++fixed;
  }
  const long long absorbed = static_cast<long long>(strlen(text)) - fixed;
  if (absorbed < 0 || absorbed > static_cast<long long>(limit) -
                                     static_cast<long long>(consumed)) {
    return false;
  }
  return WildcardMatch(text, pattern);
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
