/*
 * Answers pattern questions about a label and keeps them in a collection indexed both by name and
 * by insertion order. Satisfies tries each pattern in turn and stops at the first match, so a
 * question with no patterns always answers no. The map and the list hold the same pointers, and
 * Destroy frees owned questions once, through the list.
 */
#include "speech/tavo/engine/hmm/decision_trees/patt_match_question.h"

#include "speech/tavo/engine/hmm/decision_trees/string_pattern_matcher.h"

namespace speech {
namespace tavo {
namespace hmm {

bool PattMatchQuestion::Satisfies(const Predictee& predictee) const {
  // The cast is unchecked, so the predictee must really be a PattMatchPredictee.
  const std::string& label =
      static_cast<const PattMatchPredictee&>(predictee).label();
  for (const std::string& pattern : patterns_) {
    if (StringPatternMatcher::Match(label.c_str(), pattern.c_str())) {
      return true;
    }
  }
  return false;
}

PattMatchQuestions& PattMatchQuestions::operator=(
    const PattMatchQuestions& other) {
  if (this != &other) {
    Destroy();
    by_name_ = other.by_name_;
    list_ = other.list_;
    owns_questions_ = other.owns_questions_;
  }
  return *this;
}

PattMatchQuestions::~PattMatchQuestions() { Destroy(); }

void PattMatchQuestions::Destroy() {
  if (owns_questions_) {
    for (const PattMatchQuestion* question : list_) delete question;
  }
  list_.clear();
  by_name_.clear();
}

bool PattMatchQuestions::push_back(const PattMatchQuestion* question) {
  // The map insert comes first, so a duplicate name leaves both containers unchanged and the
  // caller still holds the rejected question.
  if (!by_name_.emplace(question->name(), question).second) return false;
  list_.push_back(question);
  return true;
}

const PattMatchQuestion* PattMatchQuestions::Find(
    const std::string& name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
