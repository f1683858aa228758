// Decision-tree questions over full-context labels: a named list of wildcard
// patterns, answered yes when one of them matches the whole label.
#ifndef SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_PATT_MATCH_QUESTION_H_
#define SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_PATT_MATCH_QUESTION_H_

#include <string>
#include <unordered_map>
#include <vector>

#include "speech/tavo/engine/hmm/decision_trees/decision_tree_base.h"

namespace speech {
namespace tavo {
namespace hmm {

// One label, not owned; it must outlive the predictee.
class PattMatchPredictee : public Predictee {
 public:
  explicit PattMatchPredictee(const std::string* label) : label_(label) {}
  const std::string& label() const { return *label_; }

 private:
  const std::string* label_;
};

class PattMatchQuestion : public QuestionBase {
 public:
  PattMatchQuestion() = default;
  PattMatchQuestion(std::string name, std::vector<std::string> patterns)
      : name_(std::move(name)), patterns_(std::move(patterns)) {}

  // `predictee` must be a PattMatchPredictee.
  bool Satisfies(const Predictee& predictee) const override;
  std::string GetName() const override { return name_; }

  const std::string& name() const { return name_; }
  const std::vector<std::string>& patterns() const { return patterns_; }
  void set_name(const std::string& name) { name_ = name; }
  void add_pattern(const std::string& pattern) { patterns_.push_back(pattern); }

 private:
  std::string name_;
  std::vector<std::string> patterns_;
};

// The questions of one stream, by name and in the order added. Destroys its
// questions when it owns them; a copy shares them and copies the flag.
class PattMatchQuestions {
 public:
  explicit PattMatchQuestions(bool owns_questions = true)
      : owns_questions_(owns_questions) {}
  PattMatchQuestions(const PattMatchQuestions&) = default;
  PattMatchQuestions& operator=(const PattMatchQuestions& other);
  ~PattMatchQuestions();

  // False, with nothing changed, when a question of that name is held.
  // Otherwise appends it (and takes it over when the collection owns its
  // questions).
  bool push_back(const PattMatchQuestion* question);
  // The question of that name, or null.
  const PattMatchQuestion* Find(const std::string& name) const;

  const std::vector<const PattMatchQuestion*>& list() const { return list_; }
  bool empty() const { return list_.empty(); }
  size_t size() const { return list_.size(); }
  bool owns_questions() const { return owns_questions_; }

 private:
  void Destroy();

  std::unordered_map<std::string, const PattMatchQuestion*> by_name_;
  std::vector<const PattMatchQuestion*> list_;
  bool owns_questions_;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_PATT_MATCH_QUESTION_H_
