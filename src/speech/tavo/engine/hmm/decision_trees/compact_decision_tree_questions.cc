/*
 * Assemble makes two passes over the streams of a regular registry. The first gives each question
 * name a compact id in order of first sight, walking each stream's questions from the last to the
 * first, and a later namesake keeps the id already given. The second turns each question's
 * patterns into string ids, keeps the first list per id and requires every later namesake to bring
 * the same list. The lookups afterwards only read the id map.
 */
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree_questions.h"

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_registry.h"

namespace speech {
namespace tavo {
namespace hmm {

bool CompactQuestionCompilerData::Assemble(
    const RegularDecisionTreeRegistry& regular) {
  TAVO_INFO("[hmm decision tree] Questions: Assembling strings ...");
  question_ids_.clear();
  strings_.clear();
  question_patterns_.clear();
  // Ids first, so that namesakes in every stream share one.
  for (const auto& entry : regular) {
    const auto& list = entry.second->questions_.list();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      question_ids_.emplace((*it)->name(),
                            static_cast<unsigned int>(question_ids_.size()));
    }
  }
  // Refused from 65535 on, so at most 65534 questions are numbered.
  if (question_ids_.size() >= 65535) {
    TAVO_ERROR("Too many strings: Make string ID type larger");
    return false;
  }
  question_patterns_.resize(question_ids_.size());
  std::vector<bool> defined(question_ids_.size(), false);
  for (const auto& entry : regular) {
    const auto& list = entry.second->questions_.list();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      const PattMatchQuestion& question = **it;
      const unsigned int id = question_ids_.at(question.name());
      if (question.patterns().size() > kMaxCompactQuestionPatterns) {
        TAVO_ERROR("Question \"%s\" has %zu patterns (at most %zu fit)",
                   question.name().c_str(), question.patterns().size(),
                   kMaxCompactQuestionPatterns);
        return false;
      }
      std::vector<uint16_t> ids;
      for (const std::string& pattern : question.patterns()) {
        ids.push_back(strings_.push_back(pattern));
        // Checked after each push, so the table may reach kMaxCompactStrings entries but never one
        // more.
        if (strings_.names().size() > kMaxCompactStrings) {
          TAVO_ERROR("Too many strings: Make string ID type larger");
          return false;
        }
      }
      // A separate flag is needed because a question with no patterns leaves an empty list that
      // looks just like one not yet seen.
      if (!defined[id]) {
        defined[id] = true;
        question_patterns_[id] = std::move(ids);
      } else if (question_patterns_[id] != ids) {
        // The compact voice would answer unlike its source.
        TAVO_ERROR("Questions named \"%s\" differ between streams",
                   question.name().c_str());
        return false;
      }
    }
  }
  TAVO_INFO("[hmm decision tree] Questions: Done.");
  for (const std::string& text : strings_.names()) {
    // Lengths are checked only once all strings are collected, so a 255-byte pattern is refused
    // here, after the Done line.
    if (text.size() > kMaxCompactStringLength) {
      TAVO_ERROR("String is too long (> %zu bytes)", kMaxCompactStringLength);
      return false;
    }
  }
  return true;
}

bool CompactQuestionCompilerData::LookupQuestionCompactName(
    const std::string& question_name, std::string& compact_name) const {
  const int64_t id = QuestionId(question_name);
  if (id < 0) return false;
  compact_name = std::to_string(id);
  return true;
}

int64_t CompactQuestionCompilerData::QuestionId(
    const std::string& question_name) const {
  auto it = question_ids_.find(question_name);
  if (it == question_ids_.end()) return -1;
  return it->second;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
