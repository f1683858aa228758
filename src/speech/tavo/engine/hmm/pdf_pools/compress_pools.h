// Re-encodes a flexible density container into a compact one (lossless or
// quantized), logging each pool as it goes.
#ifndef SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_COMPRESS_POOLS_H_
#define SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_COMPRESS_POOLS_H_

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/pdf_pools/lossless_pdf_pool.h"
#include "speech/tavo/engine/hmm/pdf_pools/quantized_pdf_pool.h"
#include "speech/tavo/engine/hmm/pdf_pools/standard_pdf_pools.h"

namespace speech {
namespace tavo {
namespace hmm {

// Takes the four header values of `source` and converts every pool through
// its CompressFrom, the F0 pool with its voicing; the mixed-excitation pool
// only when `has_me`. False when a pool exceeds the encoding's limits.
template <typename Pools>
bool CompressPools(const StandardPdfPools& source, bool has_me, Pools* target) {
  target->num_states = source.num_states;
  target->mcp_dimension = source.mcp_dimension;
  target->me_dimension = has_me ? source.me_dimension : 0;
  target->f0_stream_count = source.f0_stream_count;
  Logger::printf(Debug, "[quantization]>>> Compressing duration ...");
  if (!target->durations.CompressFrom(source.durations)) return false;
  Logger::printf(Debug, "[quantization]>>> Compressing cepstra ...");
  if (!target->mcp.CompressFrom(source.mcp)) return false;
  if (has_me) {
    Logger::printf(Debug, "[quantization]>>> Compressing mixed excitation ...");
    if (!target->me.CompressFrom(source.me)) return false;
  }
  Logger::printf(Debug, "[quantization]>>> Compressing F0 ...");
  return CompressF0From(source.f0, &target->f0);
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_COMPRESS_POOLS_H_
