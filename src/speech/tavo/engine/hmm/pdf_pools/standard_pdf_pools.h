// The density container of flexible voices.
#ifndef SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_STANDARD_PDF_POOLS_H_
#define SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_STANDARD_PDF_POOLS_H_

#include "speech/tavo/engine/hmm/pdf_pools/pdf_pools.h"
#include "speech/tavo/engine/hmm/pdf_pools/standard_pdf_pool.h"

namespace speech {
namespace tavo {
namespace hmm {

extern template class PdfPools<StandardPdfPool, StandardPdfPool,
                               StandardF0PdfPool>;
using StandardPdfPools =
    PdfPools<StandardPdfPool, StandardPdfPool, StandardF0PdfPool>;

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_STANDARD_PDF_POOLS_H_
