// Pole-scaling scale files: PoleScalingMcepPostfilterPreProcessor::Initialise
// from a file of the input, then the per-frame scales of a small utterance
// whose models have keys the seeds give, others and a pause.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "speech/tavo/engine/hmm/core/model.h"
#include "speech/tavo/engine/hmm/parameter_generator/ml_parameter_stream.h"
#include "speech/tavo/engine/hmm/synthesizer/pole_scaling_mcep_postfilter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace hmm = speech::tavo::hmm;
  tavo_fuzz::Init();
  hmm::PoleScalingMcepPostfilterPreProcessor scales;
  if (!scales.Initialise(
          tavo_fuzz::ScratchFile::Set(tavo_fuzz::Bytes(data, size)))) {
    return 0;
  }
  hmm::UtteranceHmm utterance;
  for (const char* label :
       {"^sil-a+m=/st:1:", "^a-m+i=/st:0:", "^x-sil+y=", "", "^"}) {
    auto* model = new hmm::MultiSpaceModel(5, nullptr, nullptr);
    model->label = label;
    for (size_t s = 0; s < model->states.size(); ++s) {
      model->states[s].duration = static_cast<int32_t>(s % 3);
    }
    utterance.models.push_back(model);
  }
  hmm::MlParameterStream stream;
  scales.Compute(utterance, &stream);
  return 0;
}
