/*
 * Holds one voicing bit per F0 density, laid out state after state, with a 16-bit starting offset
 * per state. The offsets come from per-state PDF counts through SetOffsets; the bits come either
 * from a file through Load or from a flexible pool's decisions through CreateFrom. IsVoiced then
 * reads bit offsets_[state] + pdf.
 */
#include "speech/tavo/engine/hmm/pdf_pools/voicing_storage.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/core/io_section_tags.h"
#include "speech/tavo/engine/hmm/pdf_pools/pool_io.h"
#include "speech/tavo/engine/hmm/pdf_pools/standard_pdf_pool.h"

namespace speech {
namespace tavo {
namespace hmm {

// Offsets are running sums: counts {3, 5, 2} give offsets {0, 3, 8} and total 10. Only each
// state's offset must fit 16 bits; the last count may take the total past 0xFFFF.
bool VoicingStorage::SetOffsets(const std::vector<uint16_t>& counts,
                                uint32_t* total) {
  offsets_.assign(counts.size(), 0);
  uint32_t sum = 0;
  for (size_t s = 0; s < counts.size(); ++s) {
    if (sum > 0xFFFF) {
      TAVO_ERROR("Too many F0 densities for 16-bit voicing offsets: %u", sum);
      return false;
    }
    offsets_[s] = static_cast<uint16_t>(sum);
    sum += counts[s];
  }
  *total = sum;
  return true;
}

bool VoicingStorage::Load(FileResource* file,
                          const std::vector<uint16_t>& counts) {
  uint32_t total = 0;
  if (!SetOffsets(counts, &total)) return false;
  // The record must fit the bytes left: checked here so that a short record
  // gives one line (the caller's), not a line of the resource or the bit
  // vector as well.
  uint32_t num_words = 0;
  // W is read only for the size check, then the position is moved back so the bit vector reads W
  // itself. The record holds W and B, 8 bytes, then 4*W bytes of words.
  if (!ReadValue(file, &num_words) ||
      !file->Seek(FileResource::kCurrent, -int64_t{sizeof(num_words)}) ||
      BytesLeft(file) < 8 + 4 * int64_t{num_words}) {
    return false;
  }
  // Words at an unaligned address are copied: the bits are read as words.
  const bool in_place =
      file->is_memory_mapped() &&
      (reinterpret_cast<uintptr_t>(file->BufferPtr()) + 8) % 4 == 0;
  if (!(in_place ? bits_.LoadMemoryMapped(file) : bits_.Load(file))) {
    return false;
  }
  // The bits may exceed the densities, but every density needs one bit.
  if (bits_.size() < total) {
    TAVO_ERROR("Voicing holds %u bits for %u F0 densities", bits_.size(),
               total);
    return false;
  }
  return true;
}

bool VoicingStorage::CreateFrom(const StandardF0PdfPool& source,
                                const std::vector<uint16_t>& counts) {
  uint32_t total = 0;
  // The counts must describe the source pool state by state; a mismatch fails before or during
  // filling.
  if (counts.size() != source.densities.size() || !SetOffsets(counts, &total)) {
    return false;
  }
  bits_ = BitVector();
  bits_.resize(total, false);
  for (size_t s = 0; s < counts.size(); ++s) {
    if (source.densities[s].size() != counts[s]) return false;
    for (size_t p = 0; p < counts[s]; ++p) {
      if (source.densities[s][p].voiced) bits_.set(offsets_[s] + p);
    }
  }
  return true;
}

bool VoicingStorage::Equal(const VoicingStorage& other) const {
  const BitVector& a = bits_;
  const BitVector& b = other.bits_;
  // The owner flag counts, so bits used in place never equal the same bits copied.
  if (a.owns_words() != b.owns_words() || a.num_words() != b.num_words() ||
      a.size() != b.size() ||
      (a.num_words() > 0 &&
       memcmp(a.words(), b.words(), 4 * size_t{a.num_words()}) != 0)) {
    TAVO_ERROR("Voicing differs!");
    return false;
  }
  return true;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
