// The 8-bit and 16-bit encodings: each density dimension is one code that
// packs a mean index and a variance index into per-dimension level tables.
#ifndef SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_QUANTIZED_PDF_POOL_H_
#define SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_QUANTIZED_PDF_POOL_H_

#include <cstdint>
#include <vector>

#include "speech/tavo/engine/hmm/pdf_pools/binary_pdf_pool.h"
#include "speech/tavo/engine/hmm/pdf_pools/f0_pool_with_voicing.h"
#include "speech/tavo/engine/hmm/pdf_pools/one_dim_pdf.h"
#include "speech/tavo/engine/hmm/pdf_pools/pdf_pools.h"
#include "speech/tavo/engine/hmm/pdf_pools/standard_pdf_pool.h"

namespace speech {
namespace tavo {
namespace hmm {

struct FlexibleSource;

// How a code of type T splits into its two indices.
template <typename T>
struct QuantizedCode;

template <>
struct QuantizedCode<uint8_t> {
  static constexpr uint32_t kMeanLevels = 32;
  static constexpr uint32_t kVarianceLevels = 8;
  static constexpr unsigned int kMeanShift = 3;
};

template <>
struct QuantizedCode<uint16_t> {
  static constexpr uint32_t kMeanLevels = 256;
  static constexpr uint32_t kVarianceLevels = 256;
  static constexpr unsigned int kMeanShift = 8;
};

template <typename T>
class QuantizedPdfPool : public BinaryPdfPool<T> {
 public:
  static constexpr bool kLogsEncodedSize = true;
  static constexpr uint32_t kMeanLevels = QuantizedCode<T>::kMeanLevels;
  static constexpr uint32_t kVarianceLevels = QuantizedCode<T>::kVarianceLevels;
  // Level floats per dimension.
  static constexpr uint32_t kLevels = kMeanLevels + kVarianceLevels;

  static uint32_t MeanIndex(T code) {
    return code >> QuantizedCode<T>::kMeanShift;
  }
  static uint32_t VarianceIndex(T code) {
    return code & ((1u << QuantizedCode<T>::kMeanShift) - 1);
  }

  // Dequantizes density [state][pdf] into `out`, resized to the dimension.
  void LookupPdf(unsigned int state, int pdf,
                 std::vector<OneDimPdf>* out) const;
  float mean_level(uint32_t d, uint32_t index) const {
    return LoadUnaligned<float>(level_block_ + 4 * (d * kMeanLevels + index));
  }
  float variance_level(uint32_t d, uint32_t index) const {
    return LoadUnaligned<float>(
        level_block_ +
        4 * (this->dimension() * kMeanLevels + d * kVarianceLevels + index));
  }

  // The code block, its padding, then D x kLevels floats: all mean levels,
  // then all variance levels, dimension 0 first. In place from a
  // memory-backed resource. The flag is not used.
  bool Load(FileResource* file, unsigned int num_states, bool flag);
  bool Save(FileResource* file, unsigned int num_states, bool flag) const;
  // Bytes Save writes.
  int64_t EncodedSize() const {
    return this->PaddedSize() + 4 * int64_t{this->dimension()} * kLevels;
  }
  // Codes exactly, then every level within `tolerance`.
  bool Equal(const QuantizedPdfPool& other, float tolerance) const;

  // Trains the level tables of each dimension with Lloyd-Max on the means
  // and on the variances of all densities, and codes every density with
  // its nearest levels. False when the pool exceeds the 16-bit limits.
  bool CompressFrom(const StandardPdfPool& source);
  bool CompressFrom(const StandardF0PdfPool& source);

 private:
  bool CompressFromSource(const FlexibleSource& source);

  const uint8_t* level_block_ = nullptr;
  std::vector<float> owned_levels_;
};

extern template class QuantizedPdfPool<uint8_t>;
extern template class QuantizedPdfPool<uint16_t>;

template <typename T>
using QuantizedF0PdfPool = F0PoolWithVoicing<QuantizedPdfPool<T>>;

// Quantizes the flexible F0 densities and takes their voicing.
template <typename T>
bool CompressF0From(const StandardF0PdfPool& source,
                    QuantizedF0PdfPool<T>* pool) {
  return pool->CompressFrom(source) &&
         pool->voicing.CreateFrom(source, pool->pdf_counts());
}

template <typename T>
using QuantizedPdfPools =
    PdfPools<QuantizedPdfPool<T>, QuantizedPdfPool<T>, QuantizedF0PdfPool<T>>;

extern template class PdfPools<QuantizedPdfPool<uint8_t>,
                               QuantizedPdfPool<uint8_t>,
                               QuantizedF0PdfPool<uint8_t>>;
extern template class PdfPools<QuantizedPdfPool<uint16_t>,
                               QuantizedPdfPool<uint16_t>,
                               QuantizedF0PdfPool<uint16_t>>;

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_QUANTIZED_PDF_POOL_H_
