// Body of AbstractVoiceFactory::Make; included by the file that
// instantiates it for a voice family.
#ifndef SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_COMMON_ABSTRACT_VOICE_FACTORY_INL_H_
#define SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_COMMON_ABSTRACT_VOICE_FACTORY_INL_H_

#include <cstdint>
#include <cstdlib>
#include <string>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/file_utils.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/core/io_section_tags.h"
#include "speech/tavo/engine/hmm/synthesizer_common/abstract_voice_factory.h"
#include "speech/tavo/engine/hmm/synthesizer_common/hmm_voice_traits.h"

namespace speech {
namespace tavo {
namespace hmm {

template <template <class> class Voice>
HmmVoice* AbstractVoiceFactory<Voice>::Make(FileResource* file) {
  const int64_t start = file->Tell();
  if (file_utils::getline(file) != MakeOpenTag("BRASK-HMM-VOICE")) {
    TAVO_ERROR("Invalid opening tag in HMM voice");
    return nullptr;
  }
  if (file_utils::GetToken(file) != MakeOpenTag("COMPRESSION")) {
    file->Seek(FileResource::kBegin, start);
    return new Voice<StandardHmmVoiceTraits>;
  }
  // Decimal, text after the digits ignored, no digits giving 0; clamped so
  // that a huge value stays out of range instead of wrapping into it.
  long value = std::strtol(file_utils::getline(file).c_str(), nullptr, 10);
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  const int type = static_cast<int>(value);
  if (type < 0 || type > 3) {
    TAVO_ERROR("Invalid compression type: %d", type);
    return nullptr;
  }
  if (file_utils::GetToken(file) != MakeCloseTag("COMPRESSION")) {
    TAVO_ERROR("Closing tag \"%s\" not found", "COMPRESSION");
    return nullptr;
  }
  file->Seek(FileResource::kBegin, start);
  switch (static_cast<CompressionType>(type)) {
    case COMPRESSION_LOSSLESS_BINARY:
      return new Voice<BinaryHmmVoiceTraits>;
    case COMPRESSION_8BIT:
      return new Voice<QuantizedHmmVoiceTraits<uint8_t>>;
    case COMPRESSION_16BIT:
      return new Voice<QuantizedHmmVoiceTraits<uint16_t>>;
    default:
      return new Voice<StandardHmmVoiceTraits>;
  }
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_COMMON_ABSTRACT_VOICE_FACTORY_INL_H_
