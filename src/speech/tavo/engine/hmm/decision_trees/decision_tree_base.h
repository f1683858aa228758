// The bases shared by the regular and the compact decision trees: questions
// asked about a predictee, binary tree nodes, trees and per-stream registries.
#ifndef SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_DECISION_TREE_BASE_H_
#define SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_DECISION_TREE_BASE_H_

#include <map>
#include <string>
#include <vector>

#include "speech/tavo/engine/hmm/core/model_type.h"

namespace speech {
namespace tavo {

class FileResource;

// What a question is asked about.
class Predictee {
 public:
  virtual ~Predictee() = default;
};

class QuestionBase {
 public:
  virtual ~QuestionBase() = default;
  virtual bool Satisfies(const Predictee& predictee) const = 0;
  virtual std::string GetName() const = 0;
};

// One node: a leaf when both children are null. `left_` is taken when the
// question is answered yes, `right_` when it is answered no.
class DecisionTreeNodeBase {
 public:
  DecisionTreeNodeBase() = default;
  DecisionTreeNodeBase(const DecisionTreeNodeBase&) = delete;
  DecisionTreeNodeBase& operator=(const DecisionTreeNodeBase&) = delete;
  virtual ~DecisionTreeNodeBase();

  bool is_leaf() const { return left_ == nullptr && right_ == nullptr; }

  const QuestionBase* question_ = nullptr;  // Not owned.
  DecisionTreeNodeBase* left_ = nullptr;
  DecisionTreeNodeBase* right_ = nullptr;
};

// Destroys `node` and everything below it, without recursion (trees read
// from files may be arbitrarily deep).
void DestroyTree(const DecisionTreeNodeBase* node);

class DecisionTreeBase {
 public:
  DecisionTreeBase() = default;
  DecisionTreeBase(const DecisionTreeBase&) = delete;
  DecisionTreeBase& operator=(const DecisionTreeBase&) = delete;
  virtual ~DecisionTreeBase();

  // The number of nodes below and including `node` (0 for null).
  int num_nodes(const DecisionTreeNodeBase* node) const;

  DecisionTreeNodeBase* root_ = nullptr;  // Owned.
};

// The tree sets of a voice, one per stream; owns its sets.
template <typename T>
class DecisionTreeRegistry : public std::map<hmm::ModelType, T*> {
 public:
  DecisionTreeRegistry() = default;
  DecisionTreeRegistry(const DecisionTreeRegistry&) = delete;
  DecisionTreeRegistry& operator=(const DecisionTreeRegistry&) = delete;
  virtual ~DecisionTreeRegistry() { Clear(); }

  virtual bool Load(FileResource* file,
                    const std::vector<hmm::ModelType>& streams) = 0;
  virtual bool Save(FileResource* file,
                    const std::vector<hmm::ModelType>& streams) const = 0;

  // Destroys every set.
  void Clear() {
    for (auto& entry : *this) delete entry.second;
    this->clear();
  }
  // Stores `set` under `stream` unless a set is there already; the set is
  // destroyed then. True when it was stored.
  bool AddIfMissing(hmm::ModelType stream, T* set) {
    if (!this->emplace(stream, set).second) {
      delete set;
      return false;
    }
    return true;
  }
  // Stores `set` under `stream`, destroying what was there.
  void Replace(hmm::ModelType stream, T* set) {
    T*& slot = (*this)[stream];
    delete slot;
    slot = set;
  }
  // The set of `stream`, or null.
  const T* Find(hmm::ModelType stream) const {
    auto it = this->find(stream);
    return it == this->end() ? nullptr : it->second;
  }
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_DECISION_TREE_BASE_H_
