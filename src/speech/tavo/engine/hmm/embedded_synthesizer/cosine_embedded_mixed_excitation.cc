/*
 * Drives a band-mixed excitation engine one frame at a time for the streaming synthesizer.
 * Initialize builds the engine from the voice's frame period and sample rate. GenerateFirst gives
 * the engine the whole look-ahead F0 list, primes the aperiodicity stream from its first densities
 * and emits frame 0. GenerateNext then steps that stream to frame `frame_` and emits the next
 * frame. `frame_` counts the frames emitted so far and is also the density index to step to, so
 * GenerateNext refuses until GenerateFirst has succeeded.
 */
#include "speech/tavo/engine/hmm/embedded_synthesizer/cosine_embedded_mixed_excitation.h"

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/core/hmm_voice.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/embedded_hmm_synthesis_state.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/stream_steps.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace dsp {
namespace embedded {

using hmm::embedded::BufferedSynthesisData;
using hmm::embedded::EmbeddedHmmSynthesisState;

// The result is the ceiling of (frame length + filter length) / frame length, plus 2. With
// 80-sample frames the test expects 4, so the ceiling term there is 2.
int CosineEmbeddedMixedExcitation::LookAhead(int frame_length) {
  // A non-positive frame length gives 0 and never reaches the division.
  if (frame_length < 1) return 0;
  const int window = frame_length + static_cast<int>(Engine::kFilterLength);
  return (window + frame_length - 1) / frame_length + 2;
}

bool CosineEmbeddedMixedExcitation::Initialize(const HmmVoice& voice) {
  // Resetting the count means a re-initialized object needs GenerateFirst again.
  frame_ = 0;
  engine_.reset(new Engine);
  if (!engine_->Initialize(static_cast<int>(voice.frame_period()),
                           static_cast<int>(voice.sample_rate()))) {
    TAVO_ERROR("Failed to initialize mixed excitation");
    // Dropping the engine on failure makes ready() false, and both Generate methods refuse.
    engine_.reset();
    return false;
  }
  return true;
}

bool CosineEmbeddedMixedExcitation::Frame(EmbeddedHmmSynthesisState* state,
                                          float f0, float* out) {
  // The check runs on every frame, so a stream with fewer static dimensions than bands fails at
  // the first frame.
  const RlsMlParameterStream& stream = state->buffered_data_->me_stream_;
  // The engine reads one value per band.
  if (stream.static_dim() < static_cast<int>(engine_->band_weights().size())) {
    TAVO_ERROR("The voice has %d band aperiodicities, the excitation needs %d",
               stream.static_dim(),
               static_cast<int>(engine_->band_weights().size()));
    return false;
  }
  // The frame is generated before `f0` is pushed, so the pushed value only affects later frames.
  // The push also happens when generation fails, and the failure is still returned.
  const bool ok = engine_->GenerateFrame(stream.output(), out);
  engine_->generator()->push_f0(f0);
  return ok;
}

bool CosineEmbeddedMixedExcitation::GenerateFirst(
    EmbeddedHmmSynthesisState* state, const std::vector<float>& f0s,
    float* out) {
  BufferedSynthesisData& data = *state->buffered_data_;
  // An empty list is refused here because Frame pushes `f0s.back()`.
  if (engine_ == nullptr || f0s.empty()) {
    TAVO_ERROR("Embedded mixed excitation is not set up");
    return false;
  }
  if (!engine_->SetUtterance(f0s,
                             static_cast<unsigned>(data.me_pdfs_.size()))) {
    return false;
  }
  engine_->set_linear_aperiodicity(state->synth_params_.use_linear_ap);
  // The stream is primed from the start of `me_pdfs_` before any output is read from it.
  if (!hmm::embedded::Prime(data.me_pdfs_, state->AperiodicitySteps(),
                            &data.me_stream_)) {
    return false;
  }
  if (!Frame(state, f0s.back(), out)) {
    TAVO_ERROR("Failed to generate first frame of excitation");
    return false;
  }
  // The count advances only on success, so a retry after a failure targets the same frame.
  ++frame_;
  return true;
}

bool CosineEmbeddedMixedExcitation::GenerateNext(
    EmbeddedHmmSynthesisState* state, float f0, float* out) {
  BufferedSynthesisData& data = *state->buffered_data_;
  // A `frame_` of 0 means GenerateFirst has not yet succeeded.
  if (engine_ == nullptr || frame_ == 0) {
    TAVO_ERROR("Embedded mixed excitation is not set up");
    return false;
  }
  // The error line reports `frame_`, which is the index of the frame that failed.
  if (!hmm::embedded::StepTo(data.me_pdfs_, static_cast<size_t>(frame_),
                             state->AperiodicitySteps(), &data.me_stream_) ||
      !Frame(state, f0, out)) {
    TAVO_ERROR("Failed to generate frame #%d of excitation", frame_);
    return false;
  }
  ++frame_;
  return true;
}

}  // namespace embedded
}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
