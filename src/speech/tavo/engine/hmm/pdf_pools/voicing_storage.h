// The voicing decisions of a compact F0 pool: one bit per density, found
// through per-state offsets.
#ifndef SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_VOICING_STORAGE_H_
#define SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_VOICING_STORAGE_H_

#include <cstdint>
#include <vector>

#include "speech/tavo/engine/common/core/bit_vector.h"

namespace speech {
namespace tavo {

class FileResource;

namespace hmm {

class StandardF0PdfPool;

class VoicingStorage {
 public:
  // Sets the offsets from the per-state PDF counts and reads the bits: W, B
  // and W words, used in place from a memory-backed resource when the words
  // are 4-byte aligned there, else copied. Fails when the offsets overflow
  // 16 bits or the bits do not cover every density.
  bool Load(FileResource* file, const std::vector<uint16_t>& counts);
  // The bits of a flexible F0 pool's `voiced` decisions.
  bool CreateFrom(const StandardF0PdfPool& source,
                  const std::vector<uint16_t>& counts);
  bool Save(FileResource* file) const { return bits_.Save(file); }
  // Bytes Save writes: W, B and the words.
  int64_t SavedSize() const { return 8 + 4 * int64_t{bits_.num_words()}; }
  // Same owner flag, counts and words; logs "Voicing differs!" otherwise.
  bool Equal(const VoicingStorage& other) const;

  // Whether PDF `pdf` of `state` is voiced; indices come from the trees.
  bool IsVoiced(unsigned int state, unsigned int pdf) const {
    return bits_.get(offsets_[state] + pdf);
  }
  const BitVector& bits() const { return bits_; }

 private:
  bool SetOffsets(const std::vector<uint16_t>& counts, uint32_t* total);

  std::vector<uint16_t> offsets_;
  BitVector bits_;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_VOICING_STORAGE_H_
