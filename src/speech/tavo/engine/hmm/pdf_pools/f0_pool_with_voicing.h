// A compact F0 pool: the densities of a binary pool (one dimension per F0
// stream) followed by their voicing bits.
#ifndef SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_F0_POOL_WITH_VOICING_H_
#define SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_F0_POOL_WITH_VOICING_H_

#include <cstdint>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/pdf_pools/voicing_storage.h"

namespace speech {
namespace tavo {
namespace hmm {

template <typename Pool>
class F0PoolWithVoicing : public Pool {
 public:
  // The pool block, then the voicing bits. The GTD flag changes nothing in
  // these encodings.
  bool LoadF0(FileResource* file, unsigned int num_states, bool /*gtd*/) {
    return this->Load(file, num_states, false) &&
           voicing.Load(file, this->pdf_counts());
  }
  bool SaveF0(FileResource* file, unsigned int num_states) const {
    if (!this->Save(file, num_states, false)) return false;
    if (Pool::kLogsEncodedSize) {
      TAVO_INFO(
          "[pdf pool]\t(F0 pdf) Encoded in %d bytes (voicing and regular "
          "pool).",
          static_cast<int>(EstimateSize()));
    }
    return voicing.Save(file);
  }
  // The densities, then the voicing bits.
  bool EqualF0(const F0PoolWithVoicing& other, float tolerance) const {
    return this->Equal(other, tolerance) && voicing.Equal(other.voicing);
  }
  // Bytes of the pool with its padding and of the voicing bits.
  int64_t EstimateSize() const {
    return this->EncodedSize() + voicing.SavedSize();
  }

  VoicingStorage voicing;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_F0_POOL_WITH_VOICING_H_
