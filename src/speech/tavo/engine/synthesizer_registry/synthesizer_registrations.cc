// The synthesizer classes of the engine, entered when the registry is made.
// Each back end adds one line here.

#include "speech/tavo/engine/hmm/embedded_synthesizer/embedded_hmm_synthesizer.h"
#include "speech/tavo/engine/hmm/synthesizer/hmm_synthesizer.h"
#include "speech/tavo/engine/synthesizer/synthesizer_factory.h"

namespace speech {
namespace tavo {

void RegisterSynthesizers(SynthesizerFactory::Mapping* mapping) {
  const SynthesizerRegister<HmmSynthesizer> hmm("hmm", mapping);
  const SynthesizerRegister<EmbeddedHmmSynthesizer> embedded_hmm("embedded_hmm",
                                                                 mapping);
}

}  // namespace tavo
}  // namespace speech
