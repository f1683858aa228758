// Model names to the regression class of their speaker transform.
#ifndef SPEECH_TAVO_ENGINE_HMM_CORE_REGRESSION_CLASS_MAPPING_H_
#define SPEECH_TAVO_ENGINE_HMM_CORE_REGRESSION_CLASS_MAPPING_H_

#include "speech/tavo/engine/common/core/marisa_key_value_trie.h"

namespace speech {
namespace tavo {
namespace hmm {

class RegressionClassMapping : public MarisaKeyValueTrie<unsigned short> {};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_CORE_REGRESSION_CLASS_MAPPING_H_
