// Template bodies of PdfPools; included by the file of each encoding that
// instantiates it.
#ifndef SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_PDF_POOLS_INL_H_
#define SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_PDF_POOLS_INL_H_

#include <cstdint>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/core/io_section_tags.h"
#include "speech/tavo/engine/hmm/pdf_pools/pdf_pools.h"
#include "speech/tavo/engine/hmm/pdf_pools/pool_io.h"

namespace speech {
namespace tavo {
namespace hmm {

// Fields are filled in file order: num_states, then durations, cepstra, mixed excitation when
// has_me, then F0. After a failure, the pools already read stay loaded.
template <typename D, typename S, typename F>
bool PdfPools<D, S, F>::Load(FileResource* file, bool has_me, bool f0_gtd) {
  int32_t n = 0;
  if (!ReadValue(file, &n) || n < 0) return false;
  num_states = n;
  // This throwaway budget rejects an N whose smallest possible payload cannot fit, before any pool
  // sizes storage from it: N = 1000 needs at least 4000 bytes left after the count.
  const unsigned int states = static_cast<unsigned int>(n);
  // Every state has a PDF count in the spectrum and the F0 pools at least.
  if (!ByteBudget(BytesLeft(file)).Take(n, 2 * sizeof(uint16_t)) ||
      !durations.Load(file, states, true)) {
    Logger::printf(Error, "hmm: Failed to load duration PDFs");
    return false;
  }
  if (!mcp.Load(file, states, false)) {
    Logger::printf(Error, "hmm: Failed to load cepstra PDFs");
    return false;
  }
  // Dimensions are not written in the payload; they come from the pools just read.
  mcp_dimension = mcp.dimension();
  if (has_me) {
    if (!me.Load(file, states, false)) {
      Logger::printf(Error, "hmm: Failed to load mixed excitation PDFs");
      return false;
    }
    // Without mixed excitation, me_dimension keeps its prior value, which is 0 for a fresh object.
    me_dimension = me.dimension();
  }
  if (!f0.LoadF0(file, states, f0_gtd)) {
    Logger::printf(Error, "hmm: Failed to load mixed F0 PDFs");
    return false;
  }
  // With the GTD flag the stream count is 1, whatever dimension the F0 pool reports.
  f0_stream_count = f0_gtd ? 1 : f0.dimension();
  return true;
}

// Writes in the order Load reads. has_me must match the flag the reader will pass; otherwise the
// reader takes F0 data for mixed-excitation densities, or the reverse.
template <typename D, typename S, typename F>
bool PdfPools<D, S, F>::Save(FileResource* file, bool has_me) const {
  const unsigned int states = static_cast<unsigned int>(num_states);
  if (!WriteValue(file, num_states)) return false;
  TAVO_INFO("[pdf pool] Saving durations ...");
  if (!durations.Save(file, states, true)) return false;
  TAVO_INFO("[pdf pool] Saving cepstra ...");
  if (!mcp.Save(file, states, false)) return false;
  if (has_me) {
    TAVO_INFO("[pdf pool] Saving mixed excitation ...");
    if (!me.Save(file, states, false)) return false;
  }
  TAVO_INFO("[pdf pool] Saving F0s ...");
  return f0.SaveF0(file, states);
}

// Header values are checked before any density, so a shape mismatch is reported as such rather
// than as a density difference. The pools follow in file order, and the me pools are compared
// whatever the mixed-excitation flag.
template <typename D, typename S, typename F>
bool PdfPools<D, S, F>::Equal(const PdfPools& other, float tolerance) const {
  if (num_states != other.num_states) {
    TAVO_ERROR("Different number of states: (this %d) vs (other %d)",
               num_states, other.num_states);
    return false;
  }
  if (mcp_dimension != other.mcp_dimension) {
    TAVO_ERROR("Different mcp dimension: (this %d) vs (other %d)",
               static_cast<int>(mcp_dimension),
               static_cast<int>(other.mcp_dimension));
    return false;
  }
  if (me_dimension != other.me_dimension) {
    TAVO_ERROR("Different me dimensions: (this %d) vs (other %d)",
               static_cast<int>(me_dimension),
               static_cast<int>(other.me_dimension));
    return false;
  }
  if (f0_stream_count != other.f0_stream_count) {
    TAVO_ERROR("Different number of F0 streams: (this %d) vs (other %d)",
               static_cast<int>(f0_stream_count),
               static_cast<int>(other.f0_stream_count));
    return false;
  }
  TAVO_INFO("Comparing durations ...");
  if (!durations.Equal(other.durations, tolerance)) {
    TAVO_ERROR("Durations differ");
    return false;
  }
  TAVO_INFO("Comparing spectrum ...");
  if (!mcp.Equal(other.mcp, tolerance)) {
    TAVO_ERROR("Spectrum differs");
    return false;
  }
  TAVO_INFO("Comparing mixed excitation ...");
  if (!me.Equal(other.me, tolerance)) {
    TAVO_ERROR("Mixed excitation differs");
    return false;
  }
  TAVO_INFO("Comparing F0 ...");
  if (!f0.EqualF0(other.f0, tolerance)) {
    TAVO_ERROR("F0 differs");
    return false;
  }
  return true;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_PDF_POOLS_INL_H_
