// Fills a caller's sample buffer with the next frames of a prepared
// streaming utterance.
#ifndef SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_BUFFERED_GENERATION_H_
#define SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_BUFFERED_GENERATION_H_

#include <cstdint>

namespace speech {
namespace tavo {
namespace hmm {
namespace embedded {

class EmbeddedHmmSynthesisState;

// Writes up to `size` samples to `buffer`, continuing where the previous
// call stopped, and returns their count. Frames 1 to T - 2 each give one
// frame period of samples; a frame cut by the end of the buffer is kept and
// delivered first by the next call. The state's status ends at 3 when the
// last sample is delivered (at once when there is nothing to deliver) and
// at 2, with 0 returned, when a vocoder step fails.
unsigned int GenerateBufferedFrames(EmbeddedHmmSynthesisState* state,
                                    int16_t* buffer, unsigned int size);

}  // namespace embedded
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_BUFFERED_GENERATION_H_
