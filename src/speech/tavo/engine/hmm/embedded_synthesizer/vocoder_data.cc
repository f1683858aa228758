#include "speech/tavo/engine/hmm/embedded_synthesizer/vocoder_data.h"

#include <cmath>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/core/dynamic_window.h"
#include "speech/tavo/engine/hmm/core/hmm_voice.h"
#include "speech/tavo/engine/hmm/core/synthesis_control_params.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/embedded_hmm_synthesis_state.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace dsp {
namespace embedded {
namespace {

using hmm::embedded::BufferedSynthesisData;
using hmm::embedded::EmbeddedHmmSynthesisState;

// How many frames a stream runs ahead of its output: its delay plus the
// widest right reach of its windows.
int Lead(const RlsMlParameterStream& stream, const DynamicWindow* windows) {
  return stream.num_delays() +
         (windows != nullptr ? windows->max_right_bound : 0);
}

// Feeds input `k` of `pdfs` to `stream`, or clears its input once past the
// last entry.
void Feed(const std::vector<std::vector<OneDimPdf>>& pdfs, size_t k,
          RlsMlParameterStream* stream) {
  if (k < pdfs.size()) {
    if (!pdfs[k].empty()) stream->UpdateInput(pdfs[k]);
  } else {
    stream->ClearInput();
  }
}

}  // namespace

VocoderData::VocoderData() : mlsa_vocoder_(new MlsaVocoder) {}

VocoderData::~VocoderData() {
  if (mlsa_vocoder_ != nullptr) mlsa_vocoder_->Clear();
}

bool VocoderData::Initialise(const SynthParams& cfg, const HmmVoice& voice) {
  const uint32_t type = voice.voice_type();
  // The filter works on the static part of the spectrum stream.
  auto windows = voice.dynamic_windows().find(MCP);
  const int num_windows = windows != voice.dynamic_windows().end() &&
                                  windows->second != nullptr &&
                                  windows->second->num_windows > 0
                              ? windows->second->num_windows
                              : 1;
  const int order = (voice.GetCepstralOrder() + 1) / num_windows - 1;
  filter_ready_ = mlsa_vocoder_->Initialize(
      cfg, order, static_cast<int>(voice.sample_rate()),
      static_cast<int>(voice.frame_period()), voice.mgc_gamma_stage(),
      type != 1 && type != 4 && type != 7);
  if (cfg.excitation_type == kPulses) {
    pulse_excitation_.reset(new PulseExcitation(
        static_cast<int>(voice.sample_rate()), cfg.frame_period));
    return true;
  }
  return true;
}

float VocoderData::ConvertF0(const SynthParams& cfg, float lambda, float x) {
  float y =
      lambda == 0.0f ? std::exp(x) : std::pow(lambda * x + 1.0f, 1.0f / lambda);
  y = cfg.multiply_f0 * y + cfg.add_f0;
  if (y > 0.0f && y < 10.0f) y = 0.0f;
  return y;
}

float VocoderData::StepF0(EmbeddedHmmSynthesisState* state) {
  BufferedSynthesisData& data = *state->buffered_data_;
  RlsMlParameterGenerator().GenerateOneFrame(
      &data.lf0_stream_, state->synth_params_.use_gv, true, &data.voicing_);
  ++voiced_frame_count_;
  return ConvertF0(state->synth_params_, state->voice_.f0_box_cox_lambda(),
                   data.lf0_stream_.output()[0]);
}

void VocoderData::GenerateFirstF0(EmbeddedHmmSynthesisState* state,
                                  unsigned frame, float* f0) {
  BufferedSynthesisData& data = *state->buffered_data_;
  if (frame >= data.voicing_.size() || !data.voicing_.get(frame)) {
    *f0 = 0.0f;
    return;
  }
  // Priming takes every step of the lead, with no input past the end.
  const int lead = Lead(data.lf0_stream_, data.lf0_stream_.windows());
  for (int i = 0; i < lead; ++i) {
    Feed(data.lf0_pdfs_, static_cast<size_t>(i), &data.lf0_stream_);
    RlsMlParameterGenerator().GenerateOneFrame(
        &data.lf0_stream_, state->synth_params_.use_gv, true, &data.voicing_);
  }
  Feed(data.lf0_pdfs_, static_cast<size_t>(lead), &data.lf0_stream_);
  *f0 = StepF0(state);
}

bool VocoderData::GenerateNextF0(EmbeddedHmmSynthesisState* state,
                                 unsigned frame, float* f0) {
  BufferedSynthesisData& data = *state->buffered_data_;
  if (frame >= data.voicing_.size() || !data.voicing_.get(frame)) {
    *f0 = 0.0f;
    return true;
  }
  if (voiced_frame_count_ == 0) {
    GenerateFirstF0(state, frame, f0);
    return true;
  }
  const int lead = Lead(data.lf0_stream_, data.lf0_stream_.windows());
  Feed(data.lf0_pdfs_, static_cast<size_t>(voiced_frame_count_ + lead),
       &data.lf0_stream_);
  *f0 = StepF0(state);
  return true;
}

bool VocoderData::GenerateFirstF0s(EmbeddedHmmSynthesisState* state,
                                   std::vector<float>* f0s) {
  f0s->assign(1, 0.0f);
  GenerateFirstF0(state, 0, &(*f0s)[0]);
  return true;
}

bool VocoderData::ExcitationGenerateFirst(EmbeddedHmmSynthesisState* state,
                                          const std::vector<float>& f0s,
                                          float* excitation) {
  if (state->synth_params_.excitation_type == kPulses && f0s.size() != 1) {
    TAVO_ERROR("Wrong size of initial F0 container for embeded excitation");
    return false;
  }
  return ExcitationGenerateNext(state, f0s.empty() ? 0.0f : f0s[0], excitation);
}

bool VocoderData::ExcitationGenerateNext(EmbeddedHmmSynthesisState* state,
                                         float f0, float* excitation) {
  if (state->synth_params_.excitation_type != kPulses ||
      pulse_excitation_ == nullptr) {
    TAVO_ERROR("Unsupported excitation in embedded mode!");
    return false;
  }
  pulse_excitation_->Generate(f0, excitation);
  return true;
}

bool VocoderData::SynthesisFilterPrepare(EmbeddedHmmSynthesisState* state) {
  if (!filter_ready_) {
    TAVO_ERROR("The synthesis filter is not set up");
    return false;
  }
  BufferedSynthesisData& data = *state->buffered_data_;
  const int lead = Lead(data.mcp_stream_, data.mcp_stream_.windows());
  for (int i = 0; i <= lead; ++i) {
    Feed(data.mcp_pdfs_, static_cast<size_t>(i), &data.mcp_stream_);
    RlsMlParameterGenerator().GenerateOneFrame(
        &data.mcp_stream_, state->synth_params_.use_gv, false, &data.voicing_);
  }
  frame_.assign(data.mcp_stream_.output(),
                data.mcp_stream_.output() + data.mcp_stream_.static_dim());
  mlsa_vocoder_->FilterFirstFrame(state->synth_params_, frame_.data(),
                                  data.mcp_stream_.static_dim() - 1);
  return true;
}

bool VocoderData::SynthesisFilterGenerateSamples(
    EmbeddedHmmSynthesisState* state, unsigned frame, int16_t* out) {
  if (!filter_ready_) {
    TAVO_ERROR("The synthesis filter is not set up");
    return false;
  }
  BufferedSynthesisData& data = *state->buffered_data_;
  const int lead = Lead(data.mcp_stream_, data.mcp_stream_.windows());
  Feed(data.mcp_pdfs_, static_cast<size_t>(frame) + lead, &data.mcp_stream_);
  RlsMlParameterGenerator().GenerateOneFrame(
      &data.mcp_stream_, state->synth_params_.use_gv, false, &data.voicing_);
  frame_.assign(data.mcp_stream_.output(),
                data.mcp_stream_.output() + data.mcp_stream_.static_dim());
  mlsa_vocoder_->FilterNextFrame(state->synth_params_, frame_.data(),
                                 data.mcp_stream_.static_dim() - 1, out,
                                 data.excitation_.get());
  return true;
}

}  // namespace embedded
}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
