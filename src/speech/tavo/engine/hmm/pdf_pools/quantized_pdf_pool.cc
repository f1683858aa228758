/*
 * Implements the 8-bit and 16-bit quantized pools. CompressFromSource trains per-dimension mean
 * and variance level tables from a FlexibleSource and packs each density dimension into one code.
 * Load and Save move the code block followed by the level floats. LookupPdf and Equal read the
 * levels through level_block_, which points either into a memory-mapped resource's buffer or at
 * owned_levels_.
 */
#include "speech/tavo/engine/hmm/pdf_pools/quantized_pdf_pool.h"

#include <cstdint>
#include <vector>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/core/io_section_tags.h"
#include "speech/tavo/engine/hmm/math/lloyd_max.h"
#include "speech/tavo/engine/hmm/pdf_pools/flexible_source.h"
#include "speech/tavo/engine/hmm/pdf_pools/pdf_pools-inl.h"
#include "speech/tavo/engine/hmm/pdf_pools/pool_io.h"

namespace speech {
namespace tavo {
namespace hmm {

template <typename T>
void QuantizedPdfPool<T>::LookupPdf(unsigned int state, int pdf,
                                    std::vector<OneDimPdf>* out) const {
  const uint32_t dimension = this->dimension();
  out->resize(dimension);
  for (uint32_t d = 0; d < dimension; ++d) {
    // Codes are stored PDF-major: with dimension 3, PDF 2's dimension 1 is element 7 of the state.
    // For uint8_t, code 42 splits into mean index 42 >> 3 = 5 and variance index 42 & 7 = 2.
    const T code =
        this->element(state, static_cast<size_t>(pdf) * dimension + d);
    (*out)[d].mean = mean_level(d, MeanIndex(code));
    (*out)[d].variance = variance_level(d, VarianceIndex(code));
  }
}

template <typename T>
bool QuantizedPdfPool<T>::Load(FileResource* file, unsigned int num_states,
                               bool flag) {
  // These are reset first so that a failed load leaves no pointer to an older table.
  level_block_ = nullptr;
  owned_levels_.clear();
  if (!BinaryPdfPool<T>::Load(file, num_states, flag)) return false;
  const int64_t count = int64_t{this->dimension()} * kLevels;
  // The D x kLevels floats must fit in the bytes left before they are pointed at or allocated;
  // with D = 25 and uint8_t codes, that is 25 x 40 x 4 = 4000 bytes.
  if (!ByteBudget(BytesLeft(file)).Take(count, sizeof(float))) return false;
  if (file->is_memory_mapped()) {
    // In place: the pool keeps a pointer into the resource's buffer, which must therefore outlive
    // the pool, and the floats are skipped by seeking.
    level_block_ = file->BufferPtr();
    return count == 0 ||
           file->Seek(FileResource::kCurrent, count * sizeof(float));
  }
  owned_levels_.resize(count);
  if (!ReadValues(file, &owned_levels_)) return false;
  level_block_ = reinterpret_cast<const uint8_t*>(owned_levels_.data());
  return true;
}

template <typename T>
bool QuantizedPdfPool<T>::Save(FileResource* file, unsigned int num_states,
                               bool flag) const {
  if (!BinaryPdfPool<T>::Save(file, num_states, flag)) return false;
  const int64_t count = int64_t{this->dimension()} * kLevels;
  // Writes from level_block_, so the same line serves mapped and owned tables; with no dimension,
  // nothing is written.
  if (count > 0 && file->write(level_block_, sizeof(float), count) != count) {
    return false;
  }
  TAVO_INFO("[pdf pool]\tEncoded in %d bytes.",
            static_cast<int>(EncodedSize()));
  return true;
}

template <typename T>
bool QuantizedPdfPool<T>::Equal(const QuantizedPdfPool& other,
                                float tolerance) const {
  if (!BinaryPdfPool<T>::Equal(other, tolerance)) return false;
  const int64_t count = int64_t{this->dimension()} * kLevels;
  for (int64_t i = 0; i < count; ++i) {
    // Level i lies at byte 4 * i. Mean levels come before variance levels, so the logged id
    // indexes the whole block.
    const float mine = LoadUnaligned<float>(level_block_ + 4 * i);
    const float theirs = LoadUnaligned<float>(other.level_block_ + 4 * i);
    if (!WithinTolerance(mine, theirs, tolerance)) {
      TAVO_ERROR(
          "Quantized PDF codebook (id %d) mismatch: (this %f) vs (other %f) "
          "[tolerance: %f]",
          static_cast<int>(i), mine, theirs, tolerance);
      return false;
    }
  }
  return true;
}

template <typename T>
bool QuantizedPdfPool<T>::CompressFromSource(const FlexibleSource& source) {
  const uint32_t dimension = source.dimension;
  // Zero-filled, so a pool with no densities still saves D x kLevels floats.
  std::vector<float> levels(int64_t{dimension} * kLevels, 0.0f);
  std::vector<std::vector<T>> states(source.pdfs.size());
  for (size_t s = 0; s < states.size(); ++s) {
    states[s].resize(source.pdfs[s].size() * dimension);
  }
  std::vector<float> means;
  std::vector<float> variances;
  std::vector<float> mean_table;
  std::vector<float> variance_table;
  size_t total = 0;
  for (const auto& state : source.pdfs) total += state.size();
  // A pool without densities has nothing to quantize: its codebooks stay 0.
  const uint32_t quantized_dimensions = total == 0 ? 0 : dimension;
  for (uint32_t d = 0; d < quantized_dimensions; ++d) {
    means.clear();
    variances.clear();
    for (const auto& state : source.pdfs) {
      for (const std::vector<OneDimPdf>* pdf : state) {
        means.push_back((*pdf)[d].mean);
        variances.push_back((*pdf)[d].variance);
      }
    }
    // Every dimension sees the same sample count, so the warning is given once, at dimension 0.
    if (d == 0 && means.size() < kMeanLevels) {
      TAVO_WARN("means: Too many clusters (%d) for the dataset of size %d",
                static_cast<int>(kMeanLevels), static_cast<int>(means.size()));
    }
    scalar_quant::lloyd_max(means, kMeanLevels, 100, 1e-6f, &mean_table, false);
    if (d == 0 && variances.size() < kVarianceLevels) {
      TAVO_WARN("vars: Too many clusters (%d) for the dataset of size %d",
                static_cast<int>(kVarianceLevels),
                static_cast<int>(variances.size()));
    }
    scalar_quant::lloyd_max(variances, kVarianceLevels, 100, 1e-6f,
                            &variance_table, false);
    // Mean levels of dimension d go to d * kMeanLevels, and variance levels follow all mean
    // levels: for uint8_t with D = 3, dimension 1's variance levels start at 96 + 8 = 104.
    std::copy(mean_table.begin(), mean_table.end(),
              levels.begin() + d * kMeanLevels);
    std::copy(variance_table.begin(), variance_table.end(),
              levels.begin() + dimension * kMeanLevels + d * kVarianceLevels);
    for (size_t s = 0; s < states.size(); ++s) {
      for (size_t p = 0; p < source.pdfs[s].size(); ++p) {
        const OneDimPdf& value = (*source.pdfs[s][p])[d];
        const uint32_t mean =
            scalar_quant::NearestLevel(mean_table, value.mean);
        const uint32_t variance =
            scalar_quant::NearestLevel(variance_table, value.variance);
        // The variance index fills the low kMeanShift bits and the mean index the bits above; for
        // uint16_t, mean 3 and variance 7 give 3 << 8 | 7 = 775.
        states[s][p * dimension + d] =
            static_cast<T>((mean << QuantizedCode<T>::kMeanShift) | variance);
      }
    }
  }
  // The trained levels replace the pool's tables only after Assign accepts the codes.
  if (!this->Assign(static_cast<uint16_t>(dimension), source.counts, states)) {
    return false;
  }
  owned_levels_ = std::move(levels);
  level_block_ = reinterpret_cast<const uint8_t*>(owned_levels_.data());
  return true;
}

template <typename T>
bool QuantizedPdfPool<T>::CompressFrom(const StandardPdfPool& source) {
  FlexibleSource flexible;
  return flexible.From(source) && CompressFromSource(flexible);
}

template <typename T>
bool QuantizedPdfPool<T>::CompressFrom(const StandardF0PdfPool& source) {
  FlexibleSource flexible;
  return flexible.From(source) && CompressFromSource(flexible);
}

// Explicit instantiations for both code widths and their full pool sets, matching the extern
// declarations in the header; the template bodies here and in pdf_pools-inl.h are compiled only in
// this file.
template class QuantizedPdfPool<uint8_t>;
template class QuantizedPdfPool<uint16_t>;
template class PdfPools<QuantizedPdfPool<uint8_t>, QuantizedPdfPool<uint8_t>,
                        QuantizedF0PdfPool<uint8_t>>;
template class PdfPools<QuantizedPdfPool<uint16_t>, QuantizedPdfPool<uint16_t>,
                        QuantizedF0PdfPool<uint16_t>>;

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
