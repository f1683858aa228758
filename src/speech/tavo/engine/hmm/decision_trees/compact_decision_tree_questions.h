// What compiling the questions of a regular registry learns: a compact id per
// question name, one table of distinct pattern strings, and per compact
// question the string ids of its patterns.
#ifndef SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_QUESTIONS_H_
#define SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_QUESTIONS_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "speech/tavo/engine/common/core/bidirectional_map.h"

namespace speech {
namespace tavo {
namespace hmm {

class RegularDecisionTreeRegistry;

// The most distinct pattern strings and patterns per question a compact
// block can hold, and the longest pattern string.
constexpr size_t kMaxCompactStrings = 65534;
constexpr size_t kMaxCompactQuestionPatterns = 255;
constexpr size_t kMaxCompactStringLength = 254;

class CompactQuestionCompilerData {
 public:
  CompactQuestionCompilerData() : strings_("compact question strings") {}

  // Numbers the questions of every stream (streams in order, questions from
  // the last defined to the first) and collects their pattern strings.
  // False after an error line: too many questions or strings, a question of
  // too many patterns, or two questions of one name with different patterns.
  bool Assemble(const RegularDecisionTreeRegistry& regular);

  // The compact id of `question_name` written with "%u"; false when the
  // name has none.
  bool LookupQuestionCompactName(const std::string& question_name,
                                 std::string& compact_name) const;
  // The compact id of a name, or -1.
  int64_t QuestionId(const std::string& question_name) const;

  const std::vector<std::string>& strings() const { return strings_.names(); }
  const std::vector<std::vector<uint16_t>>& question_patterns() const {
    return question_patterns_;
  }

 private:
  std::unordered_map<std::string, unsigned int> question_ids_;
  BidirectionalMap<unsigned short> strings_;
  std::vector<std::vector<uint16_t>> question_patterns_;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_QUESTIONS_H_
