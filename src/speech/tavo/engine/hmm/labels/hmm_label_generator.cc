#include "speech/tavo/engine/hmm/labels/hmm_label_generator.h"

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {

bool HmmLabelGenerator::AddFeaturesToUtterance(
    const TreeMap& /*params*/, LinguisticUtterance* /*utterance*/) {
  TAVO_ERROR("HMM labels are not available in this build");
  return false;
}

}  // namespace tavo
}  // namespace speech
