// Re-encodes a flexible HMM voice file through the voice classes:
//
//   reencode_hmm_voice ENCODING IN_VOICE OUT_VOICE
//
// ENCODING is "lossless" (binary pools and compact trees, loaded in place
// from memory), "16bit" or "8bit" (scalar-quantized pools). The same input
// always gives the same bytes. Exit status: 0 on success, 1 when the voice
// cannot be read, converted or written (the engine's error line says why),
// 2 for a usage error.
#include <cstdio>
#include <string>

#include "speech/tavo/engine/hmm/synthesizer/voice_reencoding.h"

int main(int argc, char** argv) {
  if (argc != 4 || speech::tavo::hmm::MakeEncodedHmmVoice(argv[1]) == nullptr) {
    fprintf(stderr,
            "usage: reencode_hmm_voice lossless|16bit|8bit IN_VOICE "
            "OUT_VOICE\n");
    return 2;
  }
  if (!speech::tavo::hmm::ReencodeHmmVoiceFile(argv[1], argv[2], argv[3])) {
    fprintf(stderr, "reencode_hmm_voice: %s was not re-encoded as %s\n",
            argv[2], argv[1]);
    return 1;
  }
  return 0;
}
