/*
 * Builds, reads and writes the compact tree block: a string table, a question table of string-id
 * lists, then per stream a tree count and its tree records. Compile fills the tables from a
 * CompactQuestionCompilerData and keeps that object, because the question views point into its
 * pattern lists, while the string views point into owned_strings_. Load reads the size field and
 * either parses the mapped resource in place or copies the block into buffer_ and parses that copy
 * through an in-memory resource. Encode writes the layout LoadMemoryMapped reads.
 */
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree_registry.h"

#include <algorithm>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/hmm/decision_trees/compact_block_io.h"
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree_checker.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_registry.h"

namespace speech {
namespace tavo {
namespace hmm {

CompactDecisionTreeRegistry::~CompactDecisionTreeRegistry() {
  // The sets may point into the buffer: destroy them first.
  Clear();
}

void CompactDecisionTreeRegistry::ResetTables() {
  num_strings_ = 0;
  string_lengths_ = nullptr;
  string_data_.clear();
  num_questions_ = 0;
  question_sizes_ = nullptr;
  question_strings_.clear();
  owned_lengths_.clear();
  owned_strings_.clear();
  owned_sizes_.clear();
}

bool CompactDecisionTreeRegistry::Compile(
    const RegularDecisionTreeRegistry& regular) {
  TAVO_INFO("[hmm decision tree] Compiling compact decision trees ...");
  // The new data is built aside and the old one dropped first, so after any failure below
  // compiler_data() is null.
  auto data = std::make_unique<CompactQuestionCompilerData>();
  compiler_data_.reset();
  if (!data->Assemble(regular)) {
    TAVO_ERROR("Failed to compile questions!");
    return false;
  }
  TAVO_INFO("[hmm decision tree] Questions: Compiling buffer storage ...");
  ResetTables();
  owns_tables_ = true;
  const std::vector<std::string>& strings = data->strings();
  // These casts cannot cut: Assemble allows at most kMaxCompactStrings strings, each at most
  // kMaxCompactStringLength bytes long.
  num_strings_ = static_cast<uint16_t>(strings.size());
  for (const std::string& text : strings) {
    owned_lengths_.push_back(static_cast<uint8_t>(text.size()));
    owned_strings_ += text;
  }
  string_lengths_ = owned_lengths_.data();
  // The pointers are taken in a second pass, once owned_strings_ has stopped growing, since
  // appending could move its bytes; offsets are running sums of lengths, so "ab" and "c" start at
  // 0 and 2.
  size_t offset = 0;
  for (const std::string& text : strings) {
    string_data_.push_back(
        reinterpret_cast<const uint8_t*>(owned_strings_.data()) + offset);
    offset += text.size();
  }
  const auto& patterns = data->question_patterns();
  num_questions_ = static_cast<uint16_t>(patterns.size());
  for (const auto& list : patterns) {
    owned_sizes_.push_back(static_cast<uint8_t>(list.size()));
    // These views point into the vectors of the compiler data; moving the unique_ptr below keeps
    // that object where it is, so they stay valid while compiler_data_ holds it.
    question_strings_.push_back(reinterpret_cast<const uint8_t*>(list.data()));
  }
  question_sizes_ = owned_sizes_.data();
  TAVO_INFO("[hmm decision tree] Questions: Buffer ready.");

  compiler_data_ = std::move(data);
  int compiled = 0;
  for (const auto& entry : regular) {
    const auto& trees = entry.second->trees_;
    auto* set = new CompactDecisionTreeSet(static_cast<unsigned>(trees.size()));
    Replace(entry.first, set);
    for (size_t t = 0; t < trees.size(); ++t) {
      if (trees[t] == nullptr ||
          !set->trees_[t].MakeFromRegular(*trees[t], *compiler_data_)) {
        TAVO_ERROR("Failed to compile tree for state %d of stream %d",
                   static_cast<int>(t), static_cast<int>(entry.first));
        compiler_data_.reset();
        ResetTables();  // The question lists lived in the compiler data.
        return false;
      }
      // Each tree is checked as soon as it is compiled, so the first bad tree is the one named in
      // the error line.
      if (!CompactDecisionTreeChecker::Validate(*trees[t], set->trees_[t],
                                                *compiler_data_)) {
        TAVO_ERROR("Failed to validate compiled tree for state %d of stream %d",
                   static_cast<int>(t), static_cast<int>(entry.first));
        compiler_data_.reset();
        ResetTables();  // The question lists lived in the compiler data.
        return false;
      }
      ++compiled;
    }
  }
  TAVO_INFO("[hmm decision tree] Compiled %d trees.", compiled);
  return true;
}

bool CompactDecisionTreeRegistry::Load(FileResource* file,
                                       const std::vector<ModelType>& streams) {
  if (!ReadBlockValue(file, &encoding_size_)) {
    TAVO_ERROR("Failed to read encoding size");
    return false;
  }
  if (file->is_memory_mapped()) {
    owns_buffer_ = false;
    buffer_.clear();
    return LoadMemoryMapped(file, streams);
  }
  owns_buffer_ = true;
  // The size comes from the file, so it is checked against the bytes left before a buffer of that
  // size is made.
  if (encoding_size_ > static_cast<uint64_t>(BytesLeft(file))) {
    TAVO_ERROR("Failed to read encoding buffer");
    return false;
  }
  Clear();  // The sets may point into the old buffer.
  ResetTables();
  buffer_.assign(static_cast<size_t>(encoding_size_) + 1, 0);
  if (file->read(buffer_.data(), 1, encoding_size_) !=
      static_cast<int64_t>(encoding_size_)) {
    TAVO_ERROR("Failed to read encoding buffer");
    return false;
  }
  // The padding follows the block in the outer file and is skipped there; the in-memory copy holds
  // only the block.
  const uint32_t padding = PaddingTo4(encoding_size_);
  if (padding != 0) file->Seek(FileResource::kCurrent, padding);
  // The copy goes through the same in-place reader, so the tables and trees end up pointing into
  // buffer_, which must stay unchanged while they are in use.
  MemoryFileResourceImpl<SimpleFileResource> block(buffer_.data(),
                                                   encoding_size_);
  return LoadMemoryMapped(&block, streams);
}

bool CompactDecisionTreeRegistry::LoadMemoryMapped(
    FileResource* file, const std::vector<ModelType>& /*streams*/) {
  // Positions are counted from here, just after the size field, and the total read is compared
  // with encoding_size_ at the end.
  const int64_t start = file->Tell();
  owns_tables_ = false;
  ResetTables();
  const uint8_t* strings = nullptr;
  // Strings: a 16-bit count, one length byte per string, then each string's bytes in order; once
  // ok turns false the remaining steps are skipped.
  bool ok = ReadBlockValue(file, &num_strings_) &&
            TakeBlockBytes(file, num_strings_, &string_lengths_);
  for (uint32_t i = 0; ok && i < num_strings_; ++i) {
    ok = TakeBlockBytes(file, string_lengths_[i], &strings);
    string_data_.push_back(strings);
  }
  // Questions: a 16-bit count, one size byte per question, then per question that many 16-bit
  // string ids.
  ok = ok && ReadBlockValue(file, &num_questions_) &&
       TakeBlockBytes(file, num_questions_, &question_sizes_);
  for (uint32_t q = 0; ok && q < num_questions_; ++q) {
    const uint8_t* ids = nullptr;
    ok = TakeBlockBytes(file, 2ull * question_sizes_[q], &ids);
    question_strings_.push_back(ids);
    for (uint32_t i = 0; ok && i < question_sizes_[q]; ++i) {
      // Every string id must name an entry of the string table, so a question lookup never reads
      // past it.
      ok = question_string(static_cast<uint16_t>(q), i) < num_strings_;
    }
  }
  if (!ok) {
    TAVO_ERROR("Failed to load memory mapped questions");
    ResetTables();
    return false;
  }
  uint8_t num_streams = 0;
  if (!ReadBlockValue(file, &num_streams)) {
    TAVO_ERROR("Failed to read number of streams");
    return false;
  }
  for (uint32_t s = 0; s < num_streams; ++s) {
    uint8_t kind = 0;
    uint16_t num_trees = 0;
    if (!ReadBlockValue(file, &kind) || kind > LF0) {
      TAVO_ERROR("Failed to read stream ID");
      return false;
    }
    if (!ReadBlockValue(file, &num_trees)) {
      TAVO_ERROR("Failed to read number of trees");
      return false;
    }
    // The count comes from the block: check it against the bytes left in
    // the block before making room for that many trees.
    const int64_t left = std::min<int64_t>(
        BytesLeft(file),
        start + static_cast<int64_t>(encoding_size_) - file->Tell());
    // Each tree record takes at least kMinRecordBytes, 30 bytes, so a count of 65535 asks for
    // 1,966,050 bytes, far more than a short block has left.
    if (uint64_t{num_trees} * CompactDecisionTree::kMinRecordBytes >
        static_cast<uint64_t>(std::max<int64_t>(left, 0))) {
      TAVO_ERROR("%u trees cannot fit in the %lld bytes left of the block",
                 static_cast<unsigned>(num_trees),
                 static_cast<long long>(left));
      return false;
    }
    auto set = std::make_unique<CompactDecisionTreeSet>(num_trees);
    for (CompactDecisionTree& tree : set->trees_) {
      if (!tree.LoadMemoryMapped(file, num_questions_)) {
        TAVO_ERROR("Failed to read tree");
        return false;
      }
    }
    AddIfMissing(static_cast<ModelType>(kind), set.release());
  }
  // Every byte of the block must have been used: with a size field 4 too large, parsing stops 4
  // bytes short and the line reports both counts.
  const int64_t read = file->Tell() - start;
  if (read != static_cast<int64_t>(encoding_size_)) {
    TAVO_ERROR(
        "[hmm decision tree] Integrity check failed: Encoding size is %d "
        "bytes, but read %d bytes.",
        static_cast<int>(encoding_size_), static_cast<int>(read));
    return false;
  }
  const uint32_t padding = PaddingTo4(encoding_size_);
  if (padding != 0) file->Seek(FileResource::kCurrent, padding);
  return true;
}

std::string CompactDecisionTreeRegistry::Encode() const {
  std::string block(4, '\0');  // The size, filled in last.
  AppendBlockValue(num_strings_, &block);
  AppendBlockBytes(string_lengths_, num_strings_, &block);
  for (uint32_t i = 0; i < num_strings_; ++i) {
    AppendBlockBytes(string_data_[i], string_lengths_[i], &block);
  }
  AppendBlockValue(num_questions_, &block);
  AppendBlockBytes(question_sizes_, num_questions_, &block);
  for (uint32_t q = 0; q < num_questions_; ++q) {
    AppendBlockBytes(question_strings_[q], 2ull * question_sizes_[q], &block);
  }
  // Counts are written in the widths the reader expects: one byte for the streams, two for the
  // trees of each stream.
  AppendBlockValue(static_cast<uint8_t>(size()), &block);
  for (const auto& entry : *this) {
    AppendBlockValue(static_cast<uint8_t>(entry.first), &block);
    AppendBlockValue(static_cast<uint16_t>(entry.second->trees_.size()),
                     &block);
    for (const CompactDecisionTree& tree : entry.second->trees_) {
      tree.AppendTo(&block);
    }
  }
  // The size excludes its own field and the padding; a 30-byte body gets 2 bytes of padding, 36
  // bytes in all.
  const uint32_t size = static_cast<uint32_t>(block.size() - 4);
  memcpy(&block[0], &size, 4);
  block.append(PaddingTo4(size), '\0');
  return block;
}

bool CompactDecisionTreeRegistry::Save(
    FileResource* file, const std::vector<ModelType>& /*streams*/) const {
  const std::string block = Encode();
  TAVO_INFO("[hmm decision tree] Encoding in %d bytes ...",
            static_cast<int>(LoadUnaligned<uint32_t>(
                reinterpret_cast<const uint8_t*>(block.data()))));
  return file->write(block.data(), 1, static_cast<int64_t>(block.size())) ==
         static_cast<int64_t>(block.size());
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
