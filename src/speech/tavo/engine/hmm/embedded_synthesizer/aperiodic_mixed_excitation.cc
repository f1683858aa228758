/*
 * Drives MeApExcitation frame by frame for the streaming synthesizer. Initialize builds the engine
 * for the voice's rate. GenerateFirst primes the band-aperiodicity stream, makes one zeroed row
 * and one F0 slot per frame of me_pdfs_, then renders frame 0. Each GenerateNext steps the stream
 * to frame_ and renders that frame. The engine receives the whole f0s_ and rows_ arrays on every
 * call, and GenerateNext fails until GenerateFirst has filled f0s_.
 */
#include "speech/tavo/engine/hmm/embedded_synthesizer/aperiodic_mixed_excitation.h"

#include <algorithm>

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

namespace {

// Chooses linear or dB band interpolation from the synthesis parameters. Both Generate calls set
// it before each frame, so the value is read anew every frame.
int BandInterpolation(const EmbeddedHmmSynthesisState& state) {
  return state.synth_params_.use_linear_ap
             ? ::speech::tavo::dsp::me::kApBandsLinear
             : ::speech::tavo::dsp::me::kApBandsDb;
}

}  // namespace

// frame_ is reset so the first GenerateNext after this utterance's GenerateFirst steps to frame 1.
bool AperiodicMixedExcitation::Initialize(const HmmVoice& voice) {
  frame_ = 0;
  engine_.reset(
      new ::speech::tavo::dsp::me::MeApExcitation(voice.sample_rate()));
  if (!engine_->Init()) {
    TAVO_ERROR("Failed to initialize mixed excitation");
    // Dropping the engine leaves ready() false, and both Generate calls then refuse to run.
    engine_.reset();
    return false;
  }
  return true;
}

void AperiodicMixedExcitation::Store(EmbeddedHmmSynthesisState* state,
                                     size_t row, float f0) {
  const RlsMlParameterStream& stream = state->buffered_data_->me_stream_;
  // Rows past the last frame are skipped, which lets GenerateNext store row frame_ + 1 on the
  // final frame.
  if (row >= f0s_.size()) return;
  std::copy(stream.output(), stream.output() + stream.static_dim(), rows_[row]);
  f0s_[row] = f0;
}

bool AperiodicMixedExcitation::GenerateFirst(EmbeddedHmmSynthesisState* state,
                                             const std::vector<float>& f0s,
                                             float* out, bool quiet) {
  BufferedSynthesisData& data = *state->buffered_data_;
  if (engine_ == nullptr || data.me_stream_.static_dim() < 1 ||
      data.me_pdfs_.empty()) {
    TAVO_ERROR("Server mixed excitation is not set up");
    return false;
  }
  engine_->set_ap_type(BandInterpolation(*state));
  if (!hmm::embedded::Prime(data.me_pdfs_, state->AperiodicitySteps(),
                            &data.me_stream_)) {
    return false;
  }
  const size_t frames = data.me_pdfs_.size();
  const size_t width = static_cast<size_t>(data.me_stream_.static_dim());
  // For example, 100 frames of static dimension 5 give a 500-value zero matrix. With fewer F0s
  // than frames the remaining slots stay 0, and extra F0s are ignored.
  aperiodicity_.assign(frames * width, 0.0f);
  rows_ = MatrixProxy<float>(aperiodicity_.data(), width, frames);
  f0s_.assign(frames, 0.0f);
  std::copy(f0s.begin(), f0s.begin() + std::min(f0s.size(), frames),
            f0s_.begin());
  Store(state, 0, f0s_[0]);
  engine_->GenerateFirstFrame(f0s_, rows_, state->synth_params_.frame_period,
                              static_cast<int>(frames), out, quiet);
  // frame_ is now 1, so the first GenerateNext steps the stream to frame 1 and renders it.
  ++frame_;
  return true;
}

bool AperiodicMixedExcitation::GenerateNext(EmbeddedHmmSynthesisState* state,
                                            float f0, float* out, bool quiet) {
  BufferedSynthesisData& data = *state->buffered_data_;
  if (engine_ == nullptr || f0s_.empty()) {
    TAVO_ERROR("Server mixed excitation is not set up");
    return false;
  }
  engine_->set_ap_type(BandInterpolation(*state));
  if (!hmm::embedded::StepTo(data.me_pdfs_, static_cast<size_t>(frame_),
                             state->AperiodicitySteps(), &data.me_stream_)) {
    return false;
  }
  // Row c + 1 is provisional: the next frame overwrites it.
  Store(state, static_cast<size_t>(frame_), f0);
  Store(state, static_cast<size_t>(frame_) + 1, f0);
  // The frame count passed is the size of f0s_, fixed by GenerateFirst.
  engine_->GenerateFrame(f0s_, rows_, state->synth_params_.frame_period,
                         static_cast<int>(f0s_.size()),
                         static_cast<unsigned>(frame_), out, quiet);
  ++frame_;
  return true;
}

}  // namespace embedded
}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
