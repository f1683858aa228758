// Trains the G2P transducer of a voice from (spelling, phones) pairs: the
// pairs are aligned (g2p_alignment.h), a joint n-gram model is estimated on
// the aligned units (joint_ngram_model.h) and written as a weighted
// transducer with one state per history:
//   - a unit of one letter is an arc letter:phones with the unit's cost;
//   - a unit of two letters is an arc first letter:<eps> with the cost to
//     a state of its own, then second letter:phones;
//   - the backoff is an <eps>:<eps> arc, the end of a word a final weight.
// Input symbols: "<eps>" and the letters of the units (a letter never seen
// is thus skipped by the decoder instead of killing every path). Output
// symbols: "<eps>" and the units' phones, two phones as one symbol "k s".
// Arcs are sorted by input label; the result is a const FST. The same pairs
// give the same bytes.

#ifndef SPEECH_TAVO_VOICE_BUILD_G2P_TRAINER_H_
#define SPEECH_TAVO_VOICE_BUILD_G2P_TRAINER_H_

#include <memory>
#include <string>
#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/const_fst.h"
#include "speech/tavo/voice_build/g2p_alignment.h"

namespace speech {
namespace tavo {

struct G2pTrainerOptions {
  int order = 4;          // of the joint n-gram model, 1 to 9
  int em_iterations = 8;  // of the alignment
};

struct G2pTrainingStats {
  size_t pairs = 0;
  std::vector<std::string> unalignable;  // spellings
  size_t units = 0;
  size_t states = 0;
  size_t arcs = 0;
};

// The transducer of `pairs`; null, after an Error, when the order is out of
// range or no pair is alignable.
std::unique_ptr<nlp_fst::ConstFst<nlp_fst::StdArc>> TrainG2pFst(
    const std::vector<G2pPair>& pairs, const G2pTrainerOptions& options,
    G2pTrainingStats* stats);

struct G2pErrorRates {
  size_t words = 0;
  size_t wrong_words = 0;
  size_t phones = 0;        // of the references
  size_t phone_errors = 0;  // edits from prediction to reference
  double PhoneErrorRate() const {
    return phones == 0 ? 0.0 : static_cast<double>(phone_errors) / phones;
  }
  double WordErrorRate() const {
    return words == 0 ? 0.0 : static_cast<double>(wrong_words) / words;
  }
};

// Decodes each spelling of `test` with `fst` through the engine's decoder
// (G2pFstDecoder, unknown letters skipped) and counts the errors against
// its phones. False, after an Error, when the FST cannot be loaded.
bool EvaluateG2pFst(const nlp_fst::Fst<nlp_fst::StdArc>& fst,
                    const std::vector<G2pPair>& test, G2pErrorRates* rates);

// Every `every`-th pair (the every-th, 2*every-th, ...) into *held_out,
// the others into *train.
void SplitHeldOut(const std::vector<G2pPair>& pairs, size_t every,
                  std::vector<G2pPair>* train, std::vector<G2pPair>* held_out);

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_VOICE_BUILD_G2P_TRAINER_H_
