// The lossless binary encoding: float means and variances in flat blocks
// that a memory-backed voice file lends in place.
#ifndef SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_LOSSLESS_PDF_POOL_H_
#define SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_LOSSLESS_PDF_POOL_H_

#include <vector>

#include "speech/tavo/engine/hmm/pdf_pools/binary_pdf_pool.h"
#include "speech/tavo/engine/hmm/pdf_pools/f0_pool_with_voicing.h"
#include "speech/tavo/engine/hmm/pdf_pools/one_dim_pdf.h"
#include "speech/tavo/engine/hmm/pdf_pools/pdf_pools.h"
#include "speech/tavo/engine/hmm/pdf_pools/standard_pdf_pool.h"

namespace speech {
namespace tavo {
namespace hmm {

class LosslessPdfPool : public BinaryPdfPool<OneDimPdf> {
 public:
  static constexpr bool kLogsEncodedSize = false;

  // Copies density [state][pdf] into `out`, resized to the dimension.
  void LookupPdf(unsigned int state, int pdf,
                 std::vector<OneDimPdf>* out) const;
  // Takes the densities of a flexible pool (or of a flexible F0 pool's
  // streams); false when they exceed the encoding's 16-bit limits.
  bool CompressFrom(const StandardPdfPool& source);
  bool CompressFrom(const StandardF0PdfPool& source);
};

using LosslessF0PdfPool = F0PoolWithVoicing<LosslessPdfPool>;

// Takes the flexible F0 densities and their voicing.
bool CompressF0From(const StandardF0PdfPool& source, LosslessF0PdfPool* pool);

extern template class PdfPools<LosslessPdfPool, LosslessPdfPool,
                               LosslessF0PdfPool>;
using LosslessPdfPools =
    PdfPools<LosslessPdfPool, LosslessPdfPool, LosslessF0PdfPool>;

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_LOSSLESS_PDF_POOL_H_
