// One decision tree in compact form: the child slots in breadth-first order
// as a bit string (1 for a node, 0 for an empty slot) with a rank directory,
// and one 16-bit value per node, a question id or a PDF id. The node at
// position p has index rank(p); its yes child sits at 2 rank(p) + 1, its no
// child at 2 rank(p) + 2.
//
// A compiled tree owns its arrays; a loaded one reads them in place, at any
// alignment, from the block it was loaded from.
#ifndef SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_H_
#define SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/bit_vector.h"
#include "speech/tavo/engine/hmm/pdf_pools/unaligned.h"

namespace speech {
namespace tavo {

class FileResource;

namespace hmm {

class CompactQuestionCompilerData;
class RegularDecisionTree;

class CompactDecisionTree {
 public:
  // The bytes of the smallest record (a tree without nodes): the six counts
  // and one word, one super rank, one block rank and its padding.
  static constexpr uint32_t kMinRecordBytes = 4 + 4 + 4 + 4 + 4 + 4 + 4 + 2;

  CompactDecisionTree() = default;
  CompactDecisionTree(const CompactDecisionTree&) = delete;
  CompactDecisionTree& operator=(const CompactDecisionTree&) = delete;

  // Compiles `tree`; false after an error line (a PDF id outside 1 to 65533,
  // an internal node with a positive id, without a question or with a
  // question that has no compact id).
  bool MakeFromRegular(const RegularDecisionTree& tree,
                       const CompactQuestionCompilerData& data);

  // Reads a tree record in place from a memory-mapped resource and checks
  // it: counts against each other and the bytes left, the rank directory,
  // every node with both or no children, the root present, and question ids
  // below `num_questions`. False (without a line) for a bad record.
  bool LoadMemoryMapped(FileResource* file, uint32_t num_questions);
  // Appends the record to `out`.
  void AppendTo(std::string* out) const;

  uint32_t rank(uint32_t position) const;
  bool bit(uint32_t position) const {
    return position < num_bits_ &&
           (LoadUnaligned<uint32_t>(words_ + 4 * (position >> 5)) &
            BitVector::pickbit[position & 31]) != 0;
  }
  unsigned int left_tree_index(unsigned int position) const {
    return 2 * rank(position) + 1;
  }
  unsigned int right_tree_index(unsigned int position) const {
    return 2 * rank(position) + 2;
  }
  // Whether the node at `position` has no child.
  bool is_leaf(uint32_t position) const {
    const uint32_t r = rank(position);
    return !bit(2 * r + 1) && !bit(2 * r + 2);
  }
  uint32_t num_bits() const { return num_bits_; }
  uint16_t num_values() const { return num_values_; }
  // Entry `index` of the values; below the node count.
  uint16_t value(uint32_t index) const {
    return LoadUnaligned<uint16_t>(values_ + 2 * index);
  }
  bool owns_values() const { return owns_values_; }

 private:
  // Fills the rank directory from the bits (into `super` and `block`).
  void ComputeRanks(std::vector<uint32_t>* super,
                    std::vector<uint8_t>* block) const;
  // Points the views at the owned arrays.
  void UseOwnedArrays();

  uint16_t num_values_ = 0;
  uint32_t num_words_ = 0;
  uint32_t num_bits_ = 0;
  const uint8_t* words_ = nullptr;
  uint32_t num_super_ranks_ = 0;
  const uint8_t* super_ranks_ = nullptr;
  uint32_t num_block_ranks_ = 0;
  const uint8_t* block_ranks_ = nullptr;
  const uint8_t* values_ = nullptr;
  bool owns_values_ = true;

  // The arrays of a compiled tree.
  BitVector topology_;
  std::vector<uint32_t> owned_super_ranks_;
  std::vector<uint8_t> owned_block_ranks_;
  std::vector<uint16_t> owned_values_;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_H_
