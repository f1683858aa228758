/*
 * Loads, saves, compares and builds pools of per-state element blocks for float-pair densities and
 * for 8- and 16-bit codes. A loaded pool points either into a memory-mapped resource or into owned
 * copies. Every read goes through the byte pointers pdf_counts_ and state_data_, so both cases
 * behave alike. Load, Save and CodePartSize share one block layout.
 */
#include "speech/tavo/engine/hmm/pdf_pools/binary_pdf_pool.h"

#include <cstdint>
#include <vector>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/core/io_section_tags.h"
#include "speech/tavo/engine/hmm/pdf_pools/pool_io.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

bool ElementsEqual(const OneDimPdf& a, const OneDimPdf& b, float tolerance) {
  return PdfComparator<OneDimPdf>::Equal(a, b, tolerance);
}
// Codes are compared exactly; the tolerance applies only to float pairs.
bool ElementsEqual(uint8_t a, uint8_t b, float) { return a == b; }
bool ElementsEqual(uint16_t a, uint16_t b, float) { return a == b; }

// Moves the position `bytes` forward, within the bytes `budget` allows.
bool Skip(FileResource* file, ByteBudget* budget, int64_t bytes) {
  // The budget is checked before any seek, so a skip past the end fails at once; a zero skip needs
  // no seek.
  if (!budget->Take(bytes, 1)) return false;
  return bytes == 0 || file->Seek(FileResource::kCurrent, bytes);
}

}  // namespace

template <typename T>
std::vector<uint16_t> BinaryPdfPool<T>::pdf_counts() const {
  std::vector<uint16_t> counts(num_states_);
  for (unsigned int s = 0; s < num_states_; ++s) counts[s] = pdf_count(s);
  return counts;
}

template <typename T>
void BinaryPdfPool<T>::Clear() {
  // Resetting to an empty owning pool means a failed Load or Assign leaves no pointers into
  // earlier data.
  owns_memory_ = true;
  dimension_ = 0;
  num_states_ = 0;
  state_data_.clear();
  pdf_counts_ = nullptr;
  owned_counts_.clear();
  owned_states_.clear();
}

template <typename T>
bool BinaryPdfPool<T>::Load(FileResource* file, unsigned int num_states,
                            bool /*flag*/) {
  Clear();
  const bool in_place = file->is_memory_mapped();
  owns_memory_ = !in_place;
  // The state limit is checked before anything is read; the budget then charges the N uint16
  // counts, so N = 5 takes 10 bytes.
  if (num_states > kMaxStates || !ReadValue(file, &dimension_)) return false;
  ByteBudget budget(BytesLeft(file));
  if (!budget.Take(num_states, sizeof(uint16_t))) return false;
  num_states_ = static_cast<uint16_t>(num_states);
  // In place, the counts are read from the mapped bytes themselves, and the position is moved past
  // them by hand.
  if (in_place) {
    pdf_counts_ = file->BufferPtr();
    file->Seek(FileResource::kCurrent, 2 * static_cast<int64_t>(num_states));
  } else {
    owned_counts_.resize(num_states);
    if (!ReadValues(file, &owned_counts_)) return false;
    pdf_counts_ = reinterpret_cast<const uint8_t*>(owned_counts_.data());
  }
  state_data_.assign(num_states, nullptr);
  if (!in_place) owned_states_.resize(num_states);
  for (unsigned int s = 0; s < num_states; ++s) {
    // A state's size is known only from its count: a count of 3 with D = 40 gives 120 elements,
    // which are charged to the budget before the pointer is taken or the copy is made.
    const int64_t elements = static_cast<int64_t>(pdf_count(s)) * dimension_;
    if (!budget.Take(elements, sizeof(T))) return false;
    if (in_place) {
      state_data_[s] = file->BufferPtr();
      file->Seek(FileResource::kCurrent, elements * sizeof(T));
    } else {
      owned_states_[s].resize(elements);
      if (!ReadValues(file, &owned_states_[s])) return false;
      state_data_[s] =
          reinterpret_cast<const uint8_t*>(owned_states_[s].data());
    }
  }
  // The zero padding belongs to the block; skipping it leaves the position at the next block's
  // start.
  return Skip(file, &budget, PaddedSize() - CodePartSize());
}

template <typename T>
bool BinaryPdfPool<T>::Save(FileResource* file, unsigned int num_states,
                            bool /*flag*/) const {
  if (num_states != num_states_ || !WriteValue(file, dimension_)) return false;
  for (unsigned int s = 0; s < num_states; ++s) {
    if (!WriteValue(file, pdf_count(s))) return false;
  }
  for (unsigned int s = 0; s < num_states; ++s) {
    const int64_t elements = static_cast<int64_t>(pdf_count(s)) * dimension_;
    if (elements > 0 &&
        file->write(state_data_[s], sizeof(T), elements) != elements) {
      return false;
    }
  }
  // Padding is 0 to 3 bytes, so four zero bytes always suffice.
  const int64_t padding = PaddedSize() - CodePartSize();
  const uint8_t zeros[4] = {0, 0, 0, 0};
  return WriteValues(file, zeros, padding);
}

template <typename T>
int64_t BinaryPdfPool<T>::CodePartSize() const {
  int64_t pdfs = 0;
  for (unsigned int s = 0; s < num_states_; ++s) pdfs += pdf_count(s);
  // Worked example: 5 states whose counts sum to 12, with D = 40 and 8-byte pairs, give 2 + 10 +
  // 3840 = 3852.
  return 2 + 2 * static_cast<int64_t>(num_states_) +
         static_cast<int64_t>(sizeof(T)) * dimension_ * pdfs;
}

template <typename T>
bool BinaryPdfPool<T>::Equal(const BinaryPdfPool& other,
                             float tolerance) const {
  // Ownership is compared, so a copied pool and a mapped pool with the same contents never count
  // as equal.
  if (owns_memory_ != other.owns_memory_) {
    TAVO_ERROR("Memory owner mismatch!");
    return false;
  }
  if (dimension_ != other.dimension_) {
    TAVO_ERROR("Dimensions mismatch: (this %d) vs (other %d)", dimension_,
               other.dimension_);
    return false;
  }
  if (num_states_ != other.num_states_) {
    TAVO_ERROR("Number of states mismatch: (this %d) vs (other %d)",
               num_states_, other.num_states_);
    return false;
  }
  for (unsigned int s = 0; s < num_states_; ++s) {
    if (pdf_count(s) != other.pdf_count(s)) {
      TAVO_ERROR(
          "Number of PDFs for state %d mismatch: (this %d) vs (other %d)",
          static_cast<int>(s), pdf_count(s), other.pdf_count(s));
      return false;
    }
    const size_t elements = static_cast<size_t>(pdf_count(s)) * dimension_;
    for (size_t i = 0; i < elements; ++i) {
      if (!ElementsEqual(element(s, i), other.element(s, i), tolerance)) {
        return false;
      }
    }
  }
  return true;
}

template <typename T>
bool BinaryPdfPool<T>::Assign(uint16_t dimension,
                              const std::vector<uint16_t>& counts,
                              const std::vector<std::vector<T>>& states) {
  Clear();
  // Clear has already emptied the pool, so either refusal leaves it empty.
  if (counts.size() != states.size() || counts.size() > kMaxStates) {
    return false;
  }
  for (size_t s = 0; s < states.size(); ++s) {
    if (states[s].size() != static_cast<size_t>(counts[s]) * dimension) {
      return false;
    }
  }
  dimension_ = dimension;
  num_states_ = static_cast<uint16_t>(states.size());
  owned_counts_ = counts;
  // The pointers are taken from the member copies, after they are assigned, so they stay valid
  // once the caller's vectors are gone.
  owned_states_ = states;
  state_data_.resize(states.size());
  for (size_t s = 0; s < states.size(); ++s) {
    state_data_[s] = reinterpret_cast<const uint8_t*>(owned_states_[s].data());
  }
  pdf_counts_ = reinterpret_cast<const uint8_t*>(owned_counts_.data());
  return true;
}

template class BinaryPdfPool<OneDimPdf>;
template class BinaryPdfPool<uint8_t>;
template class BinaryPdfPool<uint16_t>;

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
