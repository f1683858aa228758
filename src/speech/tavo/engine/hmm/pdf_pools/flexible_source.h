// The flexible pools seen as one shape for re-encoding: per state, per PDF,
// a vector of one-dimensional Gaussians.
#ifndef SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_FLEXIBLE_SOURCE_H_
#define SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_FLEXIBLE_SOURCE_H_

#include <cstdint>
#include <vector>

#include "speech/tavo/engine/hmm/pdf_pools/binary_pdf_pool.h"
#include "speech/tavo/engine/hmm/pdf_pools/standard_pdf_pool.h"

namespace speech {
namespace tavo {
namespace hmm {

struct FlexibleSource {
  uint32_t dimension = 0;
  // [state][pdf], pointing into the source pool.
  std::vector<std::vector<const std::vector<OneDimPdf>*>> pdfs;
  std::vector<uint16_t> counts;

  // False when the pool exceeds the 16-bit limits of the compact encodings.
  bool From(const StandardPdfPool& pool);
  bool From(const StandardF0PdfPool& pool);

 private:
  bool SetCounts();
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_FLEXIBLE_SOURCE_H_
