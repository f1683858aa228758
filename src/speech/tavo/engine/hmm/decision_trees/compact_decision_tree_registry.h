// The compact tree block of lossless and quantized voices: every pattern
// string once, the questions as lists of string ids, then per stream its
// compact trees. A block read from a memory-mapped resource is used in
// place; the resource must outlive the registry.
#ifndef SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_REGISTRY_H_
#define SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_REGISTRY_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree_questions.h"
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree_set.h"
#include "speech/tavo/engine/hmm/decision_trees/decision_tree_base.h"
#include "speech/tavo/engine/hmm/pdf_pools/unaligned.h"

namespace speech {
namespace tavo {
namespace hmm {

class RegularDecisionTreeRegistry;

class CompactDecisionTreeRegistry
    : public DecisionTreeRegistry<CompactDecisionTreeSet> {
 public:
  CompactDecisionTreeRegistry() = default;
  ~CompactDecisionTreeRegistry() override;

  // Fills the registry from loaded text trees, checking every compiled tree
  // against its source. False after an error line.
  bool Compile(const RegularDecisionTreeRegistry& regular);

  // Reads a block at the position: in place from a memory-mapped resource,
  // else into a buffer of its own. `streams` is not consulted. False after
  // an error line for a block that is cut, inconsistent or out of range.
  bool Load(FileResource* file, const std::vector<ModelType>& streams) override;
  // The block after its size field, from a memory-mapped resource.
  bool LoadMemoryMapped(FileResource* file,
                        const std::vector<ModelType>& streams);
  // Writes the block of every set; `streams` is not consulted.
  bool Save(FileResource* file,
            const std::vector<ModelType>& streams) const override;

  // The question tables.
  uint16_t num_strings() const { return num_strings_; }
  unsigned int string_length(uint16_t id) const { return string_lengths_[id]; }
  const uint8_t* string_data(uint16_t id) const { return string_data_[id]; }
  uint16_t num_questions() const { return num_questions_; }
  unsigned int question_size(uint16_t question) const {
    return question_sizes_[question];
  }
  uint16_t question_string(uint16_t question, unsigned int i) const {
    return LoadUnaligned<uint16_t>(question_strings_[question] + 2 * i);
  }
  const CompactQuestionCompilerData* compiler_data() const {
    return compiler_data_.get();
  }

 private:
  // Forgets the tables and the buffer.
  void ResetTables();
  // The block, its size field first.
  std::string Encode() const;

  bool owns_buffer_ = true;
  std::unique_ptr<CompactQuestionCompilerData> compiler_data_;
  uint16_t num_strings_ = 0;
  const uint8_t* string_lengths_ = nullptr;
  std::vector<const uint8_t*> string_data_;
  bool owns_tables_ = true;
  uint16_t num_questions_ = 0;
  const uint8_t* question_sizes_ = nullptr;
  std::vector<const uint8_t*> question_strings_;
  uint32_t encoding_size_ = 0;
  std::vector<uint8_t> buffer_;

  // The tables of a compiled registry.
  std::vector<uint8_t> owned_lengths_;
  std::string owned_strings_;
  std::vector<uint8_t> owned_sizes_;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_REGISTRY_H_
