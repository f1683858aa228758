/*
 * Pulls frames through the vocoder into the caller's buffer across successive calls. The first
 * call primes F0, excitation and the synthesis filter, and counts that as frame 0. Each loop pass
 * then makes one frame's F0, excitation and one period of samples. A frame that does not fit is
 * rendered into frame_samples_ and its remainder tracked by pending_offset_. next_frame_ records
 * where the next call resumes.
 */
#include "speech/tavo/engine/hmm/embedded_synthesizer/buffered_generation.h"

#include <algorithm>
#include <vector>

#include "speech/tavo/engine/common/core/cancellation.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/embedded_hmm_synthesis_state.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace embedded {
namespace {

// The status of a frame the vocoder made no samples for.
constexpr int kNoSamples = 4;

}  // namespace

// Failed and finished states return 0 without touching the buffer.
unsigned int GenerateBufferedFrames(EmbeddedHmmSynthesisState* state,
                                    int16_t* buffer, unsigned int size) {
  if (state->status == SynthesisState::kFailed ||
      state->status == SynthesisState::kFinished) {
    return 0;
  }
  BufferedSynthesisData& data = *state->buffered_data_;
  const unsigned int period =
      static_cast<unsigned int>(state->synth_params_.frame_period);
  const size_t total = data.mcp_pdfs_.size();
  // Nothing to deliver: finished at once, so that callers stop.
  if (state->synth_params_.no_vocoder || total < 2) {
    state->status = SynthesisState::kFinished;
    return 0;
  }
  dsp::embedded::VocoderData& vocoder = state->vocoder_data_;
  // Marks the state failed and returns 0 as unsigned, matching the function's result.
  auto fail = [state]() {
    state->status = SynthesisState::kFailed;
    return 0u;
  };
  size_t n = data.next_frame_;
  // next_frame_ is 0 only before the first delivery. Priming uses frame 0, so the loop starts at
  // frame 1.
  if (n == 0) {
    state->status = SynthesisState::kRunning;
    std::vector<float> f0s;
    if (!vocoder.GenerateFirstF0s(state, &f0s) ||
        !vocoder.ExcitationGenerateFirst(state, f0s, data.excitation_.get()) ||
        !vocoder.SynthesisFilterPrepare(state)) {
      return fail();
    }
    n = 1;
  }
  unsigned int written = 0;
  // The rest of a cut frame, as much of it as fits.
  if (data.pending_offset_ != 0) {
    // Example: with period 80, pending offset 30 and size 20, 20 samples are copied and the offset
    // becomes 50. The loop is skipped while a frame is pending. The next call copies the last 30
    // samples and resets the offset to 0.
    written = std::min(size, period - data.pending_offset_);
    std::copy(data.frame_samples_.get() + data.pending_offset_,
              data.frame_samples_.get() + data.pending_offset_ + written,
              buffer);
    data.pending_offset_ += written;
    if (data.pending_offset_ == period) data.pending_offset_ = 0;
  }
  // Stops when a frame is cut, when the buffer is full, or after frame T - 2.
  while (data.pending_offset_ == 0 && written < size && n < total - 1) {
    if (SynthesisCancelled()) return fail();
    state->status = SynthesisState::kRunning;
    float f0 = 0.0f;
    if (!vocoder.GenerateNextF0(state, static_cast<unsigned>(n), &f0) ||
        !vocoder.ExcitationGenerateNext(state, f0, data.excitation_.get())) {
      return fail();
    }
    // A frame whose excitation step sets status 4 has no samples. The filter is skipped, nothing
    // is written, and the next pass sets the status back to running.
    if (state->status == kNoSamples) {
      ++n;
      continue;
    }
    // Example: with size 200 and period 80, frames go straight into the buffer at offsets 0 and
    // 80. The third frame is rendered aside; 40 of its samples are copied and 40 stay pending.
    if (written + period <= size) {
      if (!vocoder.SynthesisFilterGenerateSamples(
              state, static_cast<unsigned>(n), buffer + written)) {
        return fail();
      }
      written += period;
    } else {
      if (!vocoder.SynthesisFilterGenerateSamples(
              state, static_cast<unsigned>(n), data.frame_samples_.get())) {
        return fail();
      }
      const unsigned int part = size - written;
      std::copy(data.frame_samples_.get(), data.frame_samples_.get() + part,
                buffer + written);
      data.pending_offset_ = part;
      written = size;
    }
    ++n;
  }
  data.next_frame_ = static_cast<uint32_t>(n);
  // Finished only after the last frame with nothing pending. When the last frame was cut, a later
  // call delivers its rest, skips the loop because n is already T - 1, and finishes here.
  if (n >= total - 1 && data.pending_offset_ == 0) {
    state->status = SynthesisState::kFinished;
  }
  return written;
}

}  // namespace embedded
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
