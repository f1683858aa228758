/*
 * Runs the frame-by-frame vocoder steps of a streaming utterance. F0 comes from the log-F0 stream,
 * which is stepped only on voiced frames and counted by `voiced_frame_count_`; GenerateFirstF0s
 * fills frames 0 to E before the first excitation. The excitation calls dispatch on the options'
 * excitation type. SynthesisFilterPrepare primes the mel-cepstrum stream and MLSA filter, and
 * SynthesisFilterGenerateSamples then steps them once per frame. For the harmonic types,
 * MireloSynthesizer drives the spectrum stream itself and the filter calls only pass its speech
 * through the output stage. The order is Initialise, the first-frame calls, then the per-frame
 * calls.
 */
#include "speech/tavo/engine/hmm/embedded_synthesizer/vocoder_data.h"

#include <cmath>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/core/dynamic_window.h"
#include "speech/tavo/engine/hmm/core/hmm_voice.h"
#include "speech/tavo/engine/hmm/core/synthesis_control_params.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/embedded_hmm_synthesis_state.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/stream_steps.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace dsp {
namespace embedded {

using hmm::embedded::BufferedSynthesisData;
using hmm::embedded::EmbeddedHmmSynthesisState;

VocoderData::VocoderData() : mlsa_vocoder_(new MlsaVocoder) {}

VocoderData::~VocoderData() {
  // The filter's state is cleared before the owned vocoder is released.
  if (mlsa_vocoder_ != nullptr) mlsa_vocoder_->Clear();
}

bool VocoderData::Harmonic(const SynthParams& cfg) const {
  return cfg.excitation_type == kMireloMcep ||
         cfg.excitation_type == kMireloMcepBandAp;
}

bool VocoderData::Initialise(const SynthParams& cfg, const HmmVoice& voice,
                             bool with_aperiodicity) {
  const uint32_t type = voice.voice_type();
  // The filter works on the static part of the spectrum stream.
  auto windows = voice.dynamic_windows().find(MCP);
  // Falls back to one window when the voice has no MCP windows or a zero count, which also keeps
  // the division below defined.
  const int num_windows = windows != voice.dynamic_windows().end() &&
                                  windows->second != nullptr &&
                                  windows->second->num_windows > 0
                              ? windows->second->num_windows
                              : 1;
  // The static order per frame: with a cepstral order of 74 and 3 windows, (74 + 1) / 3 - 1 = 24.
  const int order = (voice.GetCepstralOrder() + 1) / num_windows - 1;
  // A failed filter set-up does not fail Initialise; it is remembered, and the filter calls check
  // `filter_ready_`.
  filter_ready_ = mlsa_vocoder_->Initialize(
      cfg, order, static_cast<int>(voice.sample_rate()),
      static_cast<int>(voice.frame_period()), voice.mgc_gamma_stage(),
      type != 1 && type != 4 && type != 7);
  // Only the cosine excitation looks ahead; every other type keeps E at 0.
  f0_look_ahead_ = 0;
  switch (cfg.excitation_type) {
    case kPulses:
      // The pulse train is sized by the options' frame period, not the voice's.
      pulse_excitation_.reset(new PulseExcitation(
          static_cast<int>(voice.sample_rate()), cfg.frame_period));
      return true;
    case kApEmbedded:
      f0_look_ahead_ =
          CosineEmbeddedMixedExcitation::LookAhead(cfg.frame_period);
      if (!cosine_excitation_.Initialize(voice)) {
        TAVO_ERROR("Failed to initialize embedded mixed excitation");
        return false;
      }
      return true;
    case kMireloMcep:
    case kMireloMcepBandAp: {
      if (!mirelo_synthesizer_.Initialize(voice, cfg.excitation_type,
                                          with_aperiodicity)) {
        TAVO_ERROR(
            "condition failed: mirelo_synthesizer_.Initialize(voice, "
            "exc_type)");
        return false;
      }
      // Only the harmonic types set up the equaliser and compressor; `output_ready_` stays false
      // for the others.
      const float rate = static_cast<float>(voice.sample_rate());
      low_shelf_equalizer_.Initialize(rate);
      if (!compressor_.Initialize(cfg.dynamic_range_compression_type,
                                  cfg.output_gain, rate)) {
        TAVO_ERROR(
            "condition failed: compressor_.Initialize(cfg.dynamic_range_"
            "compression_type, cfg.output_gain, voice.GetSampleRate())");
        return false;
      }
      output_ready_ = true;
      return true;
    }
    // Every remaining type, including ones the excitation calls later reject, sets up the server
    // mixed excitation.
    default:
      if (!aperiodic_excitation_.Initialize(voice)) {
        TAVO_ERROR("Failed to initialize server mixed excitation");
        return false;
      }
      return true;
  }
}

// Example: lambda 0.5 and x 20 give (0.5 * 20 + 1)^2 = 121 before the multiplier and offset are
// applied.
float VocoderData::ConvertF0(const SynthParams& cfg, float lambda, float x) {
  float y =
      lambda == 0.0f ? std::exp(x) : std::pow(lambda * x + 1.0f, 1.0f / lambda);
  y = cfg.multiply_f0 * y + cfg.add_f0;
  // Only positive values below 10 become 0; zero and negative results pass through unchanged.
  if (y > 0.0f && y < 10.0f) y = 0.0f;
  return y;
}

// The caller has already stepped the stream; this counts the voiced frame and converts the first
// element of its output.
float VocoderData::StepF0(EmbeddedHmmSynthesisState* state) {
  ++voiced_frame_count_;
  return ConvertF0(state->synth_params_, state->voice_.f0_box_cox_lambda(),
                   state->buffered_data_->lf0_stream_.output()[0]);
}

void VocoderData::GenerateFirstF0(EmbeddedHmmSynthesisState* state,
                                  unsigned frame, float* f0) {
  BufferedSynthesisData& data = *state->buffered_data_;
  // Frames past the voicing list or unvoiced give 0 and leave the stream untouched.
  if (frame >= data.voicing_.size() || !data.voicing_.get(frame)) {
    *f0 = 0.0f;
    return;
  }
  // The log-F0 inputs are indexed by voiced frame, so priming makes the output the first voiced
  // frame's.
  hmm::embedded::Prime(data.lf0_pdfs_, state->LogF0Steps(), &data.lf0_stream_);
  *f0 = StepF0(state);
}

bool VocoderData::GenerateNextF0(EmbeddedHmmSynthesisState* state,
                                 unsigned frame, float* f0) {
  BufferedSynthesisData& data = *state->buffered_data_;
  // The cosine excitation's ring is E frames ahead of its output.
  const uint64_t at = static_cast<uint64_t>(frame) +
                      static_cast<uint64_t>(std::max(0, f0_look_ahead_));
  if (at >= data.voicing_.size() ||
      !data.voicing_.get(static_cast<uint32_t>(at))) {
    *f0 = 0.0f;
    return true;
  }
  // The first voiced frame primes the stream instead of stepping it.
  if (voiced_frame_count_ == 0) {
    GenerateFirstF0(state, static_cast<unsigned>(at), f0);
    return true;
  }
  // `voiced_frame_count_` voiced frames have already been output, so that count is the index of
  // the next one among the voiced inputs.
  hmm::embedded::StepTo(data.lf0_pdfs_,
                        static_cast<size_t>(voiced_frame_count_),
                        state->LogF0Steps(), &data.lf0_stream_);
  *f0 = StepF0(state);
  return true;
}

bool VocoderData::GenerateFirstF0s(EmbeddedHmmSynthesisState* state,
                                   std::vector<float>* f0s) {
  // E is set to 0 so that each of frames 0 to E tests its own voicing, then restored. With E = 2,
  // `f0s` holds three values.
  const int look_ahead = f0_look_ahead_;
  f0s->assign(static_cast<size_t>(look_ahead) + 1, 0.0f);
  // Frames 0 ... E, each for itself.
  f0_look_ahead_ = 0;
  GenerateFirstF0(state, 0, &(*f0s)[0]);
  for (int i = 1; i <= look_ahead; ++i) {
    GenerateNextF0(state, static_cast<unsigned>(i), &(*f0s)[i]);
  }
  f0_look_ahead_ = look_ahead;
  return true;
}

bool VocoderData::ExcitationGenerateFirst(EmbeddedHmmSynthesisState* state,
                                          const std::vector<float>& f0s,
                                          float* excitation) {
  switch (state->synth_params_.excitation_type) {
    case kPulses:
      // The pulse excitation takes exactly one initial F0 and then behaves as any later frame.
      if (f0s.size() != 1) {
        TAVO_ERROR("Wrong size of initial F0 container for embeded excitation");
        return false;
      }
      return ExcitationGenerateNext(state, f0s[0], excitation);
    case kApEmbedded:
      return cosine_excitation_.GenerateFirst(state, f0s, excitation);
    case kApServer:
      return aperiodic_excitation_.GenerateFirst(state, f0s, excitation, false);
    case kMireloMcep:
    case kMireloMcepBandAp:
      return mirelo_synthesizer_.GenerateFirst(state, f0s, excitation);
    default:
      TAVO_ERROR("Unsupported excitation in embedded mode!");
      return false;
  }
}

bool VocoderData::ExcitationGenerateNext(EmbeddedHmmSynthesisState* state,
                                         float f0, float* excitation) {
  switch (state->synth_params_.excitation_type) {
    case kPulses:
      // A pulse excitation that was never created falls through to the error below.
      if (pulse_excitation_ == nullptr) break;
      pulse_excitation_->Generate(f0, excitation);
      return true;
    case kApEmbedded:
      return cosine_excitation_.GenerateNext(state, f0, excitation);
    case kApServer:
      return aperiodic_excitation_.GenerateNext(state, f0, excitation, false);
    case kMireloMcep:
    case kMireloMcepBandAp:
      return mirelo_synthesizer_.GenerateNext(state, f0, excitation);
    default:
      break;
  }
  TAVO_ERROR("Unsupported excitation in embedded mode!");
  return false;
}

bool VocoderData::SynthesisFilterPrepare(EmbeddedHmmSynthesisState* state) {
  // The harmonic vocoder primes the spectrum stream in its own GenerateFirst, so priming it here
  // too would step it twice.
  if (Harmonic(state->synth_params_)) return true;
  if (!filter_ready_) {
    TAVO_ERROR("The synthesis filter is not set up");
    return false;
  }
  BufferedSynthesisData& data = *state->buffered_data_;
  hmm::embedded::Prime(data.mcp_pdfs_, state->SpectrumSteps(),
                       &data.mcp_stream_);
  // The filter gets a copy of the static part, with an order one less than its size.
  frame_.assign(data.mcp_stream_.output(),
                data.mcp_stream_.output() + data.mcp_stream_.static_dim());
  mlsa_vocoder_->FilterFirstFrame(state->synth_params_, frame_.data(),
                                  data.mcp_stream_.static_dim() - 1);
  return true;
}

int16_t VocoderData::OutputSample(const SynthParams& cfg, float sample) {
  // Order of the output stage: gain, optional low-shelf equaliser, compressor, then conversion to
  // 16 bits.
  float x = cfg.output_gain * sample;
  if (cfg.apply_low_shelf_equalizer) x = low_shelf_equalizer_.Process(x);
  return ToInt16(compressor_.Apply(x));
}

bool VocoderData::SynthesisFilterGenerateSamples(
    EmbeddedHmmSynthesisState* state, unsigned frame, int16_t* out) {
  const SynthParams& cfg = state->synth_params_;
  BufferedSynthesisData& data = *state->buffered_data_;
  // For the harmonic types, the excitation buffer already holds the vocoder's speech, and one
  // frame period of samples is written from it.
  if (Harmonic(cfg)) {
    if (!output_ready_) {
      TAVO_ERROR("The output stage is not set up");
      return false;
    }
    for (int i = 0; i < cfg.frame_period; ++i) {
      out[i] = OutputSample(cfg, data.excitation_[i]);
    }
    return true;
  }
  if (!filter_ready_) {
    TAVO_ERROR("The synthesis filter is not set up");
    return false;
  }
  // Steps the spectrum stream so that its output is frame `frame`. This must follow
  // SynthesisFilterPrepare, which produced frame 0.
  hmm::embedded::StepTo(data.mcp_pdfs_, frame, state->SpectrumSteps(),
                        &data.mcp_stream_);
  frame_.assign(data.mcp_stream_.output(),
                data.mcp_stream_.output() + data.mcp_stream_.static_dim());
  mlsa_vocoder_->FilterNextFrame(cfg, frame_.data(),
                                 data.mcp_stream_.static_dim() - 1, out,
                                 data.excitation_.get());
  return true;
}

}  // namespace embedded
}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
