// Regular expressions over RE2 with leftmost-longest matching.
//
// A `Regexp` holds one compiled expression; `GetAllMatches` collects every
// successive, non-overlapping match in a text with the text and byte
// positions of the whole match and of each capturing group.
//
//   Regexp re;
//   if (!re.Compile("([0-9]+)")) return false;  // the error is logged
//   std::vector<RegMatch> matches;
//   re.GetAllMatches("a12b345", &matches);      // "12" at 1, "345" at 4

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_REGEXP_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_REGEXP_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace re2 {
class RE2;
}  // namespace re2

namespace speech {
namespace tavo {

// One match. Positions are byte offsets into the searched text.
struct RegMatch {
  int32_t start = 0;
  int32_t end = 0;  // Just past the match: start + length.
  std::string match;
  int32_t num_groups = 0;
  int32_t length = 0;
  // One entry per capturing group, in group order. A group that took no
  // part in the match has the empty text and the positions -1 and -1.
  std::vector<std::string> groups;
  std::vector<int32_t> group_starts;
  std::vector<int32_t> group_ends;
};

class Regexp {
 public:
  Regexp();
  ~Regexp();

  Regexp(const Regexp&) = delete;
  Regexp& operator=(const Regexp&) = delete;

  // Compiles `pattern`, replacing any previous expression whatever the
  // outcome. On failure logs the error text and leaves no expression.
  bool Compile(const std::string& pattern);

  // Collects every match of the expression in `text`, in text order, and
  // returns their number. Without a compiled expression returns 0 and leaves
  // `matches` untouched. After an empty match the next search starts one
  // character further on, so every search ends.
  int32_t GetAllMatches(const std::string& text,
                        std::vector<RegMatch>* matches) const;

  // True when the expression matches somewhere in `text`; false when it does
  // not or when nothing is compiled.
  bool PartialMatch(const std::string& text) const;

  // The number of capturing groups; -1 while there is no expression.
  int32_t num_groups() const { return num_groups_; }

 private:
  std::unique_ptr<re2::RE2> re_;
  int32_t num_groups_ = -1;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_REGEXP_H_
