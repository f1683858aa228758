#include "speech/tavo/engine/hmm/pdf_pools/standard_pdf_pools.h"

#include "speech/tavo/engine/hmm/pdf_pools/pdf_pools-inl.h"

namespace speech {
namespace tavo {
namespace hmm {

template class PdfPools<StandardPdfPool, StandardPdfPool, StandardF0PdfPool>;

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
