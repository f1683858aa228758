// The synthesizer classes of the engine, entered when the registry is made.
// Each back end adds one line here:
//   const SynthesizerRegister<HmmSynthesizer> hmm("hmm", mapping);

#include "speech/tavo/engine/synthesizer/synthesizer_factory.h"

namespace speech {
namespace tavo {

void RegisterSynthesizers(SynthesizerFactory::Mapping* mapping) {
  (void)mapping;  // No back end is built into the engine yet.
}

}  // namespace tavo
}  // namespace speech
