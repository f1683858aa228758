/*
 * Fills and reads the lossless pool. CompressFrom passes a flexible pool through FlexibleSource,
 * and AssignFrom flattens its pointers into one contiguous OneDimPdf vector per state before
 * Assign stores it. LookupPdf copies one density back out. CompressF0From adds the voicing after
 * the densities.
 */
#include "speech/tavo/engine/hmm/pdf_pools/lossless_pdf_pool.h"

#include <cstring>
#include <vector>

#include "speech/tavo/engine/hmm/pdf_pools/flexible_source.h"
#include "speech/tavo/engine/hmm/pdf_pools/pdf_pools-inl.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

// For a state with 2 PDFs of dimension 3, states[s] gets 6 entries: PDF 0's three dimensions, then
// PDF 1's.
bool AssignFrom(const FlexibleSource& source, LosslessPdfPool* pool) {
  std::vector<std::vector<OneDimPdf>> states(source.pdfs.size());
  for (size_t s = 0; s < source.pdfs.size(); ++s) {
    for (const std::vector<OneDimPdf>* pdf : source.pdfs[s]) {
      states[s].insert(states[s].end(), pdf->begin(), pdf->end());
    }
  }
  return pool->Assign(static_cast<uint16_t>(source.dimension), source.counts,
                      states);
}

}  // namespace

void LosslessPdfPool::LookupPdf(unsigned int state, int pdf,
                                std::vector<OneDimPdf>* out) const {
  const size_t d = dimension();
  out->resize(d);
  // The pairs are stored as OneDimPdf is laid out; one copy serves any
  // alignment.
  if (d > 0) {
    // PDF p of a state starts at element p * d; for example, PDF 2 at dimension 3 starts at
    // element 6.
    memcpy(out->data(), element_bytes(state, pdf * d), d * sizeof(OneDimPdf));
  }
}

bool LosslessPdfPool::CompressFrom(const StandardPdfPool& source) {
  FlexibleSource flexible;
  return flexible.From(source) && AssignFrom(flexible, this);
}

bool LosslessPdfPool::CompressFrom(const StandardF0PdfPool& source) {
  FlexibleSource flexible;
  return flexible.From(source) && AssignFrom(flexible, this);
}

bool CompressF0From(const StandardF0PdfPool& source, LosslessF0PdfPool* pool) {
  // Voicing is built from the counts the densities just set, so it runs only after CompressFrom
  // succeeds.
  return pool->CompressFrom(source) &&
         pool->voicing.CreateFrom(source, pool->pdf_counts());
}

template class PdfPools<LosslessPdfPool, LosslessPdfPool, LosslessF0PdfPool>;

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
