// Densities stored as flat per-state blocks of fixed-size elements (a float
// pair per dimension in the lossless encoding, a code per dimension in the
// quantized ones), copied from a file or used in place from a memory-backed
// one.
#ifndef SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_BINARY_PDF_POOL_H_
#define SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_BINARY_PDF_POOL_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "speech/tavo/engine/hmm/pdf_pools/one_dim_pdf.h"
#include "speech/tavo/engine/hmm/pdf_pools/unaligned.h"

namespace speech {
namespace tavo {

class FileResource;

namespace hmm {

// A block is D (uint16), the N PDF counts (uint16), then every state's
// count x D elements, PDF-major; zero bytes pad it to a multiple of 4.
template <typename T>
class BinaryPdfPool {
 public:
  // The encodings keep counts and state numbers in 16 bits.
  static constexpr unsigned int kMaxStates = 65535;

  BinaryPdfPool() = default;
  BinaryPdfPool(const BinaryPdfPool&) = delete;
  BinaryPdfPool& operator=(const BinaryPdfPool&) = delete;

  bool owns_memory() const { return owns_memory_; }
  uint16_t dimension() const { return dimension_; }
  uint16_t num_states() const { return num_states_; }
  uint16_t pdf_count(unsigned int state) const {
    return LoadUnaligned<uint16_t>(pdf_counts_ + 2 * state);
  }
  std::vector<uint16_t> pdf_counts() const;
  // Element `index` (PDF p, dimension d: p * D + d) of a state.
  T element(unsigned int state, size_t index) const {
    return LoadUnaligned<T>(state_data_[state] + sizeof(T) * index);
  }
  // The first byte of element `index` of a state (any alignment).
  const uint8_t* element_bytes(unsigned int state, size_t index) const {
    return state_data_[state] + sizeof(T) * index;
  }

  // Reads a block of `num_states` states and its padding: in place when the
  // resource is memory-backed, else by copying. Every count must fit the
  // bytes left; at most kMaxStates states. The flag is not used.
  bool Load(FileResource* file, unsigned int num_states, bool flag);
  // Writes the block and its padding; false at the first short write.
  bool Save(FileResource* file, unsigned int num_states, bool flag) const;
  // Bytes of the block before padding: 2 + 2N + sizeof(T) x D x PDFs.
  int64_t CodePartSize() const;
  int64_t PaddedSize() const { return (CodePartSize() + 3) / 4 * 4; }
  // Bytes Save writes.
  int64_t EncodedSize() const { return PaddedSize(); }
  // Same owner, dimension, state and PDF counts, elements equal (pairs
  // within `tolerance`, codes exactly); logs the first difference.
  bool Equal(const BinaryPdfPool& other, float tolerance) const;

  // Replaces the contents by owned copies: per state its PDF count and its
  // count x `dimension` elements, PDF-major. False, leaving the pool empty,
  // when the sizes disagree or exceed the 16-bit limits.
  bool Assign(uint16_t dimension, const std::vector<uint16_t>& counts,
              const std::vector<std::vector<T>>& states);

 private:
  void Clear();

  bool owns_memory_ = true;
  uint16_t dimension_ = 0;
  uint16_t num_states_ = 0;
  // Per state, the first byte of its elements.
  std::vector<const uint8_t*> state_data_;
  const uint8_t* pdf_counts_ = nullptr;
  // What the pointers point into when the pool owns its memory.
  std::vector<uint16_t> owned_counts_;
  std::vector<std::vector<T>> owned_states_;
};

extern template class BinaryPdfPool<OneDimPdf>;
extern template class BinaryPdfPool<uint8_t>;
extern template class BinaryPdfPool<uint16_t>;

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_BINARY_PDF_POOL_H_
