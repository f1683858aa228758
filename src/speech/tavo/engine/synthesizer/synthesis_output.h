// SynthesisOutput: the working object of one synthesis request.
//
// The text normaliser makes it and fills its utterance with tokens, phrases
// and words (whose "name" is a word id) and its request lexicon with the
// request's own entries; the synthesizer completes the utterance, and the
// back end adds audio and times. Owned by the caller of the engine for the
// life of one request.

#ifndef SPEECH_TAVO_ENGINE_SYNTHESIZER_SYNTHESIS_OUTPUT_H_
#define SPEECH_TAVO_ENGINE_SYNTHESIZER_SYNTHESIS_OUTPUT_H_

#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"
#include "speech/tavo/engine/ling_arch/track.h"
#include "speech/tavo/engine/ling_arch/wave.h"
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
#include "speech/tavo/public/virelle_markup.pb.h"

namespace speech {
namespace tavo {

class SynthesisOutput {
 public:
  SynthesisOutput() = default;
  SynthesisOutput(const SynthesisOutput&) = delete;
  SynthesisOutput& operator=(const SynthesisOutput&) = delete;
  // Deletes the wave, both tracks, the utterance and the transform, in that
  // order; the request lexicon goes last.
  ~SynthesisOutput();

  // Every pointer is owned and may be null.
  LinguisticUtterance* utterance_ = nullptr;
  // Whole-utterance audio made by a back end.
  Wave* wave_ = nullptr;
  // Parameter tracks a back end may attach.
  Track* first_track_ = nullptr;
  Track* second_track_ = nullptr;
  // Written by the hybrid synthesizer during synthesis.
  bool backend_flag_ = false;
  int backend_value_ = 0;
  // The request's own lexicon: markup entries and G2P pronunciations.
  CombinedLexicon request_lexicon_;
  // The sentence's speaker transform, when the markup carries one.
  markup::Transform* transform_ = nullptr;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_SYNTHESIZER_SYNTHESIS_OUTPUT_H_
