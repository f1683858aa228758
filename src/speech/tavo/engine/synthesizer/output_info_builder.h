// The output timing message of a request: the stretch of input text each
// token covers, the token each word came from and the end time of each phone
// (from the "end" the back end stamped on the phone's unit item).

#ifndef SPEECH_TAVO_ENGINE_SYNTHESIZER_OUTPUT_INFO_BUILDER_H_
#define SPEECH_TAVO_ENGINE_SYNTHESIZER_OUTPUT_INFO_BUILDER_H_

#include "speech/tavo/engine/synthesizer/synthesis_output.h"
#include "speech/tavo/public/virelle_output_info.pb.h"

namespace speech {
namespace tavo {
namespace output_info {

// Appends one Token per token item and one Word per word item of the
// output's utterance to `info` (which is not cleared first); a word's
// token_index is its token's position, so it also indexes info's tokens.
// Missing features and parents give warnings, never a failure.
// Takes time linear in the utterance.
void BuildOutputInfoUtterance(const SynthesisOutput* output, Utterance* info);

// Replaces the syllables of `word` with those of `word_item`: a Phoneme per
// segment, with the end time its first daughter (the unit) holds so far.
// The part of BuildOutputInfoUtterance that changes while audio is made.
void BuildOutputInfoWord(const LinguisticItem* word_item, Word* word);

}  // namespace output_info
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_SYNTHESIZER_OUTPUT_INFO_BUILDER_H_
