// Full-context HMM labels on the specification items of an utterance.

#ifndef SPEECH_TAVO_ENGINE_HMM_LABELS_HMM_LABEL_GENERATOR_H_
#define SPEECH_TAVO_ENGINE_HMM_LABELS_HMM_LABEL_GENERATOR_H_

#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace tavo {

class HmmLabelGenerator {
 public:
  // Stores an "hmm_label" on every specification item. The label generator
  // is not built yet: logs an error and returns false, so that voices which
  // need labels fail their requests rather than speak without them.
  static bool AddFeaturesToUtterance(const TreeMap& params,
                                     LinguisticUtterance* utterance);
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_LABELS_HMM_LABEL_GENERATOR_H_
