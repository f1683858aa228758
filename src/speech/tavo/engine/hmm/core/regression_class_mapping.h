// Model names to the regression class of their speaker transform.
#ifndef SPEECH_TAVO_ENGINE_HMM_CORE_REGRESSION_CLASS_MAPPING_H_
#define SPEECH_TAVO_ENGINE_HMM_CORE_REGRESSION_CLASS_MAPPING_H_

#include <string>

#include "speech/tavo/engine/common/core/marisa_key_value_trie.h"
#include "speech/tavo/engine/hmm/core/model_type.h"

namespace speech {
namespace tavo {
namespace hmm {

class SpeakerTransformsProto;

class RegressionClassMapping : public MarisaKeyValueTrie<unsigned short> {
 public:
  // The key of a density: "<stream>_s<state + 2>_untied_<pdf + 1>", and
  // "-<stream number>" for a log-F0 stream (`stream` not -1).
  static std::string ModelKey(ModelType type, int state, int stream, int pdf);

  // The transform id (0: none, k: the k-th transform) of a density's
  // regression class; -1 after an error line when the key, its class or
  // the class's transform is missing.
  int LookupTransform(const SpeakerTransformsProto& transforms,
                      const ModelType& type, int state, int stream,
                      int pdf) const;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_CORE_REGRESSION_CLASS_MAPPING_H_
