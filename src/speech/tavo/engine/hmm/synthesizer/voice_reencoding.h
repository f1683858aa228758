// Re-encoding of a flexible HMM voice file into another encoding through the
// voice classes: the flexible voice is read, each pool and tree is converted
// by the target voice's CompressFrom, and the target voice writes itself.
#ifndef SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_VOICE_REENCODING_H_
#define SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_VOICE_REENCODING_H_

#include <memory>
#include <string>

#include "speech/tavo/engine/hmm/core/hmm_voice.h"

namespace speech {
namespace tavo {
namespace hmm {

// A new, empty voice of the encoding named "lossless", "16bit" or "8bit", or
// null for any other name (the flexible encoding is the source's own).
std::unique_ptr<HmmVoice> MakeEncodedHmmVoice(const std::string& encoding);

// Reads the flexible voice file `in_path` and writes it to `out_path` in
// `encoding` (a name MakeEncodedHmmVoice knows). The two paths may be the
// same file: the source is read whole before anything is written. False,
// after an error line naming the step, when the encoding is unknown, the
// source is not a readable flexible voice, the conversion fails or the
// output cannot be written.
bool ReencodeHmmVoiceFile(const std::string& encoding,
                          const std::string& in_path,
                          const std::string& out_path);

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_VOICE_REENCODING_H_
