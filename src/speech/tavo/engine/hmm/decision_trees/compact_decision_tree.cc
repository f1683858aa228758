/*
 * Holds a decision tree as a level-order bit vector of 2n + 1 slots, a one bit for each of the n
 * nodes and a zero for each absent child, plus one 16-bit value per node: a PDF id at leaves, a
 * compact question id at internal nodes. Counting the one bits before a node's slot gives its rank
 * r, and its children sit at slots 2r + 1 and 2r + 2. MakeFromRegular fills owned arrays from a
 * regular tree, LoadMemoryMapped points the same fields into a mapped resource and checks their
 * consistency, and AppendTo writes the layout that LoadMemoryMapped reads.
 */
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree.h"

#include <deque>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/decision_trees/compact_block_io.h"
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree_questions.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

// The largest PDF id a leaf may carry; 65534 and 65535 are kept free.
constexpr int kMaxPdfId = 65533;

}  // namespace

// Sums a 4-byte count per 256 bits, a byte offset per 32-bit word within its superblock, and the
// ones in the word masked below the position; past-the-end positions clamp to the last bit. For
// position 300: super_ranks_[1] (bits 0 to 255), block_ranks_[9] (word 8, bits 256 to 287), then
// bits 288 to 299 of word 9.
uint32_t CompactDecisionTree::rank(uint32_t position) const {
  if (num_bits_ == 0) return 0;
  if (position >= num_bits_) position = num_bits_ - 1;
  const uint32_t word = LoadUnaligned<uint32_t>(words_ + 4 * (position >> 5));
  const uint32_t below = word & (BitVector::pickbit[position & 31] - 1);
  return LoadUnaligned<uint32_t>(super_ranks_ + 4 * (position >> 8)) +
         block_ranks_[position >> 5] +
         static_cast<uint32_t>(__builtin_popcount(below));
}

// A block offset never exceeds the seven words before it in a superblock, 224 bits, so it fits a
// byte; the loops reach num_bits_ inclusive so the last partly filled word gets its entry.
void CompactDecisionTree::ComputeRanks(std::vector<uint32_t>* super,
                                       std::vector<uint8_t>* block) const {
  uint32_t count = 0;
  for (uint32_t s = 0; s <= num_bits_; s += 256) {
    (*super)[s / 256] = count;
    for (uint32_t q = s; q < s + 256 && q <= num_bits_; q += 32) {
      (*block)[q / 32] = static_cast<uint8_t>(count - (*super)[s / 256]);
      count += static_cast<uint32_t>(
          __builtin_popcount(LoadUnaligned<uint32_t>(words_ + 4 * (q / 32))));
    }
  }
}

// The raw pointers refer to the owned containers' current storage, so this runs after they are
// sized; MakeFromRegular then writes bits, values and ranks in place.
void CompactDecisionTree::UseOwnedArrays() {
  owns_values_ = true;
  num_words_ = topology_.num_words();
  num_bits_ = topology_.size();
  words_ = reinterpret_cast<const uint8_t*>(topology_.words());
  num_super_ranks_ = static_cast<uint32_t>(owned_super_ranks_.size());
  super_ranks_ = reinterpret_cast<const uint8_t*>(owned_super_ranks_.data());
  num_block_ranks_ = static_cast<uint32_t>(owned_block_ranks_.size());
  block_ranks_ = owned_block_ranks_.data();
  values_ = reinterpret_cast<const uint8_t*>(owned_values_.data());
}

bool CompactDecisionTree::MakeFromRegular(
    const RegularDecisionTree& tree, const CompactQuestionCompilerData& data) {
  const uint32_t n = static_cast<uint32_t>(tree.num_nodes(tree.root_));
  num_values_ = static_cast<uint16_t>(n);
  topology_ = BitVector(2 * n + 1, false);
  owned_super_ranks_.assign(n / 128 + 1, 0);
  owned_block_ranks_.assign(n / 16 + 1, 0);
  // Values stay 0xFFFF for nodes that fail a check; the function still fills every slot and
  // returns false.
  owned_values_.assign(n, 0xFFFF);
  UseOwnedArrays();

  bool ok = true;
  // Null children are queued too, so each popped slot advances the position and absent ones stay
  // zero.
  std::deque<const RegularTreeNode*> slots = {tree.root()};
  uint32_t position = 0;
  uint32_t index = 0;
  for (; !slots.empty(); slots.pop_front(), ++position) {
    const RegularTreeNode* node = slots.front();
    if (node == nullptr) continue;
    topology_.set(position);
    uint16_t& value = owned_values_[index++];
    if (node->is_leaf()) {
      if (node->pdf_id_ > kMaxPdfId) {
        TAVO_ERROR(
            "[hmm decision tree] PDF ID is too large. Use a bigger type for "
            "nodes");
        ok = false;
      } else if (node->pdf_id_ <= 0) {
        TAVO_ERROR("[hmm decision tree] Invalid PDF for a leaf node");
        ok = false;
      } else {
        value = static_cast<uint16_t>(node->pdf_id_);
      }
    } else if (node->id_ > 0) {
      TAVO_ERROR("[hmm decision tree] Invalid non-leaf node index");
      ok = false;
    } else if (node->question_ == nullptr) {
      TAVO_ERROR("[hmm decision tree] Missing question at non-leaf node");
      ok = false;
    } else {
      const std::string name = node->question_->GetName();
      const int64_t id = data.QuestionId(name);
      if (id < 0) {
        TAVO_ERROR(
            "[hmm decision tree] Missing compact version of question \"%s\"",
            name.c_str());
        ok = false;
      } else {
        value = static_cast<uint16_t>(id);
      }
    }
    slots.push_back(node->left());
    slots.push_back(node->right());
  }
  ComputeRanks(&owned_super_ranks_, &owned_block_ranks_);
  return ok;
}

// Nothing is copied: words, ranks and values point into the mapping, in the order AppendTo writes
// them. The counts must match those derived from n, the stored ranks must equal freshly computed
// ones, and the walk over the bits checks the tree shape.
bool CompactDecisionTree::LoadMemoryMapped(FileResource* file,
                                           uint32_t num_questions) {
  owns_values_ = false;
  topology_ = BitVector();
  owned_super_ranks_.clear();
  owned_block_ranks_.clear();
  owned_values_.clear();
  uint16_t n = 0;
  if (!ReadBlockValue(file, &num_words_) || !ReadBlockValue(file, &num_bits_) ||
      !TakeBlockBytes(file, 4ull * num_words_, &words_) ||
      !ReadBlockValue(file, &num_super_ranks_) ||
      !TakeBlockBytes(file, 4ull * num_super_ranks_, &super_ranks_) ||
      !ReadBlockValue(file, &num_block_ranks_) ||
      !TakeBlockBytes(file, num_block_ranks_, &block_ranks_)) {
    return false;
  }
  const uint8_t* padding = nullptr;
  // Padding after the block ranks aligns the value count and values to 4 bytes; with 9 block
  // ranks, 3 bytes are skipped.
  if (!TakeBlockBytes(file, PaddingTo4(num_block_ranks_), &padding) ||
      !ReadBlockValue(file, &n) || !TakeBlockBytes(file, 2ull * n, &values_)) {
    return false;
  }
  num_values_ = n;
  // For n = 3: 7 bits, 1 word, 1 superblock count and 1 block count.
  if (num_bits_ != 2u * n + 1 || num_words_ != num_bits_ / 32 + 1 ||
      num_super_ranks_ != n / 128u + 1 || num_block_ranks_ != n / 16u + 1) {
    return false;
  }
  std::vector<uint32_t> super(num_super_ranks_);
  std::vector<uint8_t> block(num_block_ranks_);
  ComputeRanks(&super, &block);
  for (uint32_t k = 0; k < num_super_ranks_; ++k) {
    if (LoadUnaligned<uint32_t>(super_ranks_ + 4 * k) != super[k]) return false;
  }
  for (uint32_t j = 0; j < num_block_ranks_; ++j) {
    if (block_ranks_[j] != block[j]) return false;
  }
  // n nodes, the root first, every node with both or no children, and
  // every internal node asking a known question.
  uint32_t ones = 0;
  // Every node needs both children or none, an internal node's value must be a question below
  // num_questions, and there must be exactly n ones with the root at slot 0 unless the tree is
  // empty.
  for (uint32_t p = 0; p < num_bits_; ++p) {
    if (!bit(p)) continue;
    ++ones;
    const uint32_t r = rank(p);
    const bool yes = bit(2 * r + 1);
    if (yes != bit(2 * r + 2)) return false;
    if (yes && r < n && value(r) >= num_questions) return false;
  }
  return ones == n && (n == 0 || bit(0));
}

// Writes through the pointers, so owned and mapped trees produce the same bytes, with zero padding
// in place of the skipped bytes.
void CompactDecisionTree::AppendTo(std::string* out) const {
  AppendBlockValue(num_words_, out);
  AppendBlockValue(num_bits_, out);
  AppendBlockBytes(words_, 4ull * num_words_, out);
  AppendBlockValue(num_super_ranks_, out);
  AppendBlockBytes(super_ranks_, 4ull * num_super_ranks_, out);
  AppendBlockValue(num_block_ranks_, out);
  AppendBlockBytes(block_ranks_, num_block_ranks_, out);
  out->append(PaddingTo4(num_block_ranks_), '\0');
  AppendBlockValue(num_values_, out);
  AppendBlockBytes(values_, 2ull * num_values_, out);
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
