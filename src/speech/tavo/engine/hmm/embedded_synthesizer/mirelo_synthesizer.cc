/*
 * Drives the harmonic vocoder one frame at a time for the streaming synthesizer. Initialize picks
 * the vocoder kind from the excitation type. GenerateFirst primes the spectrum stream (and the
 * aperiodicity stream, when the utterance has one) so that their outputs are frame 0, and
 * GenerateNext steps them to frame `frame_`. Both then pass the static parts and the F0 to
 * PushAndSynthesizeIfPossible, which pushes them to the vocoder, pulls whatever waveform is ready
 * and advances `frame_`. GenerateNext refuses while `frame_` is 0, so a successful GenerateFirst
 * must come first.
 */
#include "speech/tavo/engine/hmm/embedded_synthesizer/mirelo_synthesizer.h"

#include <algorithm>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/core/hmm_voice.h"
#include "speech/tavo/engine/hmm/core/types.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/embedded_hmm_synthesis_state.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/stream_steps.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace dsp {
namespace embedded {

using hmm::embedded::BufferedSynthesisData;
using hmm::embedded::EmbeddedHmmSynthesisState;

// Out-of-line definitions of the constexpr statics, needed before C++17 when they are odr-used, as
// `assign(1, kPeriodicAperiodicity)` does by taking a const reference.
constexpr int MireloSynthesizer::kNoSamples;
constexpr float MireloSynthesizer::kPeriodicAperiodicity;

bool MireloSynthesizer::Initialize(const HmmVoice& voice, int exc_type,
                                   bool with_aperiodicity) {
  // Resetting `frame_` here makes a re-initialised synthesizer require GenerateFirst again before
  // GenerateNext.
  type_ = exc_type;
  frame_ = 0;
  with_aperiodicity_ = with_aperiodicity;
  const int period = static_cast<int>(voice.frame_period());
  const int rate = static_cast<int>(voice.sample_rate());
  // The band-aperiodicity kind needs the aperiodicity stream, so it fails here rather than later
  // pushing the single periodic placeholder.
  if (exc_type == kMireloMcepBandAp) {
    if (!with_aperiodicity) {
      TAVO_ERROR("Band aperiodicities are needed by this excitation");
      return false;
    }
    if (!mirelo_.Initialize(vocoder::Mirelo::Kind::kMcepWithBandAperiodicities,
                            period, rate)) {
      TAVO_ERROR(
          "condition failed: (MireloCreatorMcepWithBandAperiodicities< float, "
          "RandomGenerator>(voice.GetFramePeriod(), voice.GetSampleRate(), "
          "&mirelo_mcep_band_ap_))");
      return false;
    }
    return true;
  }
  // The plain mel-cepstrum kind runs with or without the aperiodicity stream; with it, the
  // aperiodicities are still pushed each frame.
  if (exc_type == kMireloMcep) {
    if (!mirelo_.Initialize(vocoder::Mirelo::Kind::kMcep, period, rate)) {
      TAVO_ERROR(
          "condition failed: (MireloCreatorMcep<float, RandomGenerator>( "
          "voice.GetFramePeriod(), voice.GetSampleRate(), &mirelo_mcep_))");
      return false;
    }
    return true;
  }
  TAVO_ERROR("Unrecognized mirelo synthesizer");
  return false;
}

bool MireloSynthesizer::GenerateFirst(EmbeddedHmmSynthesisState* state,
                                      const std::vector<float>& initial_f0s,
                                      float* out) {
  // Only the first F0 is used, but an empty vector would make `initial_f0s[0]` out of bounds.
  if (initial_f0s.empty()) {
    TAVO_ERROR("condition failed: !initial_f0s.empty()");
    return false;
  }
  if (!ready()) {
    TAVO_ERROR("The harmonic vocoder is not set up");
    return false;
  }
  BufferedSynthesisData& data = *state->buffered_data_;
  // The aperiodicity stream is primed only when it exists; the null pointer passed below then
  // selects the periodic placeholder.
  if (with_aperiodicity_ &&
      !hmm::embedded::Prime(data.me_pdfs_, state->AperiodicitySteps(),
                            &data.me_stream_)) {
    return false;
  }
  if (!hmm::embedded::Prime(data.mcp_pdfs_, state->SpectrumSteps(),
                            &data.mcp_stream_)) {
    return false;
  }
  return PushAndSynthesizeIfPossible(
      data.mcp_stream_, with_aperiodicity_ ? &data.me_stream_ : nullptr,
      initial_f0s[0], state, out);
}

bool MireloSynthesizer::GenerateNext(EmbeddedHmmSynthesisState* state, float f0,
                                     float* out) {
  // A zero `frame_` means no frame has been pushed yet, so there is nothing to step from.
  if (!ready() || frame_ == 0) {
    TAVO_ERROR("The harmonic vocoder is not set up");
    return false;
  }
  BufferedSynthesisData& data = *state->buffered_data_;
  // `c` is the frame whose output the streams must produce; StepTo feeds input c + lead to get it.
  const size_t c = static_cast<size_t>(frame_);
  if (with_aperiodicity_ &&
      !hmm::embedded::StepTo(data.me_pdfs_, c, state->AperiodicitySteps(),
                             &data.me_stream_)) {
    return false;
  }
  if (!hmm::embedded::StepTo(data.mcp_pdfs_, c, state->SpectrumSteps(),
                             &data.mcp_stream_)) {
    return false;
  }
  return PushAndSynthesizeIfPossible(
      data.mcp_stream_, with_aperiodicity_ ? &data.me_stream_ : nullptr, f0,
      state, out);
}

bool MireloSynthesizer::PushAndSynthesizeIfPossible(
    const RlsMlParameterStream& spectrum,
    const RlsMlParameterStream* aperiodicity, float f0,
    EmbeddedHmmSynthesisState* state, float* out) {
  // Also rejects a synthesizer that was never initialised, whose `type_` is still 0.
  if (type_ != kMireloMcep && type_ != kMireloMcepBandAp) {
    TAVO_ERROR("Unrecognized type of Mirelo vocoder.");
    return false;
  }
  // Only the static part of the spectrum stream is passed; the dynamic features beyond
  // `static_dim()` are left out.
  amplitudes_.assign(spectrum.output(),
                     spectrum.output() + spectrum.static_dim());
  if (aperiodicity != nullptr) {
    aperiodicities_.assign(aperiodicity->output(),
                           aperiodicity->output() + aperiodicity->static_dim());
  } else {
    // One strongly negative value stands for a fully periodic frame when there is no aperiodicity
    // stream.
    aperiodicities_.assign(1, kPeriodicAperiodicity);
  }
  if (!mirelo_.PushFrameParameters(amplitudes_, aperiodicities_, f0)) {
    TAVO_ERROR(
        "condition failed: %s.PushFrameParameters( raw_amplitudes, kEmpty, "
        "raw_aperiodicities, f0)",
        type_ == kMireloMcepBandAp ? "mirelo_mcep_band_ap_" : "mirelo_mcep_");
    return false;
  }
  // The vocoder can hold samples back until enough pitch periods are complete, so an empty
  // waveform is not an error.
  mirelo_.PullFrameWaveform(&waveform_);
  if (waveform_.empty()) {
    state->status = kNoSamples;
  } else {
    // The frame period of the options sizes the caller's buffer.
    const size_t n = std::min(
        waveform_.size(),
        static_cast<size_t>(std::max(0, state->synth_params_.frame_period)));
    std::copy(waveform_.begin(), waveform_.begin() + n, out);
    state->status = SynthesisState::kRunning;
  }
  // `frame_` advances even when no samples came back, so the stream steps stay aligned with the
  // frames pushed.
  ++frame_;
  return true;
}

}  // namespace embedded
}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
