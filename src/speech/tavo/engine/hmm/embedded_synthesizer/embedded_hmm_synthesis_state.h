// Everything one utterance of the streaming synthesizer keeps between the
// calls that fill the caller's sample buffers: the shared HMM state (options,
// utterance HMM) and the streaming record of frames, densities and buffers.
#ifndef SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_EMBEDDED_HMM_SYNTHESIS_STATE_H_
#define SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_EMBEDDED_HMM_SYNTHESIS_STATE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "speech/tavo/engine/common/core/bit_vector.h"
#include "speech/tavo/engine/hmm/core/common_hmm_synthesis_state.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/stream_steps.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/vocoder_data.h"
#include "speech/tavo/engine/hmm/parameter_generator/rls_ml_parameter_stream.h"
#include "speech/tavo/engine/hmm/pdf_pools/one_dim_pdf.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace embedded {

// The per-utterance streaming record; everything starts empty.
struct BufferedSynthesisData {
  RlsMlParameterStream mcp_stream_;
  RlsMlParameterStream lf0_stream_;  // Fed on voiced frames only.
  RlsMlParameterStream me_stream_;   // Unset without mixed excitation.
  BitVector voicing_;                // One bit per frame, set when voiced.
  // The log-F0 stream's inputs are the voiced frames only, so its GV mask
  // (read by input number) has all of its bits set.
  BitVector lf0_inputs_;
  std::unique_ptr<float[]> excitation_;       // One frame period.
  uint32_t next_frame_ = 0;                   // Next frame to synthesize.
  std::unique_ptr<int16_t[]> frame_samples_;  // A frame not yet delivered.
  uint32_t pending_offset_ = 0;  // Samples of it delivered; 0 when none.
  std::vector<std::vector<OneDimPdf>> mcp_pdfs_;  // One list per frame.
  std::vector<std::vector<OneDimPdf>> lf0_pdfs_;  // One per voiced frame.
  std::vector<std::vector<OneDimPdf>> me_pdfs_;   // One per frame, or none.
};

class EmbeddedHmmSynthesisState : public CommonHmmSynthesisState {
 public:
  EmbeddedHmmSynthesisState(const HmmVoice& voice, const TreeMap& params,
                            const LinguisticUtterance* utterance)
      : CommonHmmSynthesisState(voice, params, utterance) {}
  ~EmbeddedHmmSynthesisState() override;

  // Readies the shared state (an empty utterance HMM) and makes an empty
  // streaming record and sets up the vocoder (whose failure only its own
  // lines report); false, with no record, when the shared state fails or
  // the harmonic vocoder asks a voice without them for band aperiodicities.
  bool Initialize();

  // How each stream steps: GV as the options say, on dimension 0 too
  // except for the spectrum, masked by the voicing of each input.
  StepOptions SpectrumSteps() const {
    return {synth_params_.use_gv, false, &buffered_data_->voicing_};
  }
  StepOptions AperiodicitySteps() const {
    return {synth_params_.use_gv, true, &buffered_data_->voicing_};
  }
  StepOptions LogF0Steps() const {
    return {synth_params_.use_gv, true, &buffered_data_->lf0_inputs_};
  }

  std::unique_ptr<BufferedSynthesisData> buffered_data_;
  dsp::embedded::VocoderData vocoder_data_;
};

}  // namespace embedded
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_EMBEDDED_HMM_SYNTHESIS_STATE_H_
