// PhoneMapping: the phones of a voice numbered by their 16-bit index. The
// silence phone "sil" always has an index: its own position when the phone
// list holds it, otherwise the index after the last listed phone.

#ifndef SPEECH_TAVO_ENGINE_SYNTHESIZER_PHONE_MAPPING_H_
#define SPEECH_TAVO_ENGINE_SYNTHESIZER_PHONE_MAPPING_H_

#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/bidirectional_map.h"

namespace speech {
namespace tavo {

class PhoneMapping : public BidirectionalMap<short> {
 public:
  explicit PhoneMapping(const std::string& name)
      : BidirectionalMap<short>(name) {}

  // Numbers `phones` in list order, then adds "sil" unless listed.
  void Init(const std::vector<std::string>& phones) override;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_SYNTHESIZER_PHONE_MAPPING_H_
