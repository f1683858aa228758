// Wildcard matching of full-context labels: "*" matches any run of
// characters (the empty one included), "?" exactly one character, every
// other byte itself. The whole text must match the whole pattern.
#ifndef SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_STRING_PATTERN_MATCHER_H_
#define SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_STRING_PATTERN_MATCHER_H_

namespace speech {
namespace tavo {
namespace hmm {

class StringPatternMatcher {
 public:
  // True when the NUL-terminated `text` matches the NUL-terminated `pattern`.
  // A star-literal-star pattern is a plain substring search; any other
  // pattern takes time at most proportional to the product of the lengths.
  static bool Match(const char* text, const char* pattern);

  // The general matcher: as Match, where the stars may absorb at most
  // `limit` - `consumed` characters of the text in all.
  static bool DPMatch(const char* text, const char* pattern, int consumed,
                      int limit);
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_STRING_PATTERN_MATCHER_H_
