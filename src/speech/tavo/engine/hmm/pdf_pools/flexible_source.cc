/*
 * Builds one shape for the compact encoders from either flexible pool: per state, pointers to each
 * PDF's vector of one-dimensional Gaussians, plus the per-state PDF counts. Both From overloads
 * fill pdfs and then validate through SetCounts. The pointers aim into the source pool, which must
 * outlive this view and stay unchanged while it is used.
 */
#include "speech/tavo/engine/hmm/pdf_pools/flexible_source.h"

#include <vector>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace hmm {

bool FlexibleSource::SetCounts() {
  // 65535 is the uint16_t maximum: the counts are stored as uint16_t, and the encoders cast the
  // dimension to it.
  constexpr size_t kLimit = 65535;
  if (dimension > kLimit || pdfs.size() > kLimit) {
    TAVO_ERROR("Pool of %zu states of dimension %u exceeds 16-bit limits",
               pdfs.size(), dimension);
    return false;
  }
  counts.clear();
  for (const auto& state : pdfs) {
    if (state.size() > kLimit) {
      TAVO_ERROR("State of %zu PDFs exceeds 16-bit limits", state.size());
      return false;
    }
    for (const std::vector<OneDimPdf>* pdf : state) {
      if (pdf->size() != dimension) {
        TAVO_ERROR("PDF of %zu entries in a pool of dimension %u", pdf->size(),
                   dimension);
        return false;
      }
    }
    counts.push_back(static_cast<uint16_t>(state.size()));
  }
  return true;
}

bool FlexibleSource::From(const StandardPdfPool& pool) {
  dimension = pool.dimension();
  pdfs.assign(pool.densities.size(), {});
  for (size_t s = 0; s < pool.densities.size(); ++s) {
    for (const auto& pdf : pool.densities[s]) pdfs[s].push_back(&pdf);
  }
  return SetCounts();
}

bool FlexibleSource::From(const StandardF0PdfPool& pool) {
  // Each F0 density's streams vector counts as one PDF, so an F0 pool's dimension is its stream
  // count.
  dimension = pool.stream_count;
  pdfs.assign(pool.densities.size(), {});
  for (size_t s = 0; s < pool.densities.size(); ++s) {
    for (const F0Pdf& pdf : pool.densities[s]) pdfs[s].push_back(&pdf.streams);
  }
  return SetCounts();
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
