/*
 * Runs the Mirelo vocoder as a stream. Initialize builds the spectral sampler, the harmonic
 * shaping, the DSP engine and a ring of 256 frames, and resets the stream; every other entry point
 * checks ready(), so Initialize must come first. PushFrame appends one frame with its running
 * voiced duration. SynthesizeAvailable renders one pitch period at a time, from the frame at the
 * head of the ring to the frame holding the period's last sample, then deletes the ring up to that
 * frame. PullFrameWaveform hands the samples out one frame shift at a time.
 */
#include "speech/tavo/engine/vocoder/mirelo.h"

#include <cmath>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/vocoder/check.h"

namespace speech {
namespace tavo {
namespace vocoder {

// sampler_ is reset first, so ready() stays false if any step below fails; the new parts are built
// in locals and moved into the members only after all of them have succeeded.
bool Mirelo::Initialize(Kind kind, int frame_period, int sample_rate) {
  sampler_.reset();
  const float fs = static_cast<float>(sample_rate);
  auto engine = std::make_unique<DspEngine<float, Random>>();
  engine->Initialize(0);
  std::unique_ptr<SpectralSamplerBase<float, Random>> sampler;
  if (kind == Kind::kMcepWithBandAperiodicities) {
    sampler = std::make_unique<
        SpectralSamplerForMcepWithBandAperiodicities<float, Random>>();
  } else {
    sampler = std::make_unique<SpectralSamplerForMcep<float, Random>>();
  }
  if (!sampler->Initialize(fs, kPin, kPhaseDispersion)) {
    const bool bands = kind == Kind::kMcepWithBandAperiodicities;
    TAVO_ERROR(
        "condition failed: %sharmonic_sampler->Initialize( sampling_rate, "
        "kPin, kPhaseDispersion)%s",
        bands ? "(" : "", bands ? ")" : "");
    return false;
  }
  // The frame period is checked only after the sampler, so a bad period also leaves the vocoder
  // not ready.
  MIRELO_CHECK(frame_period > 0, "frame_period > 0");
  auto processor = std::make_unique<ProcessHarmonicSpectra<float, Random>>();
  processor->Initialize(fs, frame_period);
  frame_size_ = processor->frame_shift();
  dsp_engine_ = std::move(engine);
  sampler_ = std::move(sampler);
  processor_ = std::move(processor);
  frame_buffer_ = std::make_unique<CircularBuffer<Frame, 256>>();
  buffer_.clear();
  // last_frame_index_ starts at -1 so that the first pushed frame gets index 0; time_ is the index
  // of the last synthesized sample, and is -1 before any sample exists.
  last_frame_index_ = -1;
  time_ = -1;
  processor_->voiced_duration = 0;
  sample_rate_ = fs;
  return true;
}

bool Mirelo::PushFrame(const std::vector<float>& amplitudes,
                       const std::vector<float>& aperiodicities, float f0) {
  MIRELO_CHECK(ready(), "ready()");
  MIRELO_CHECK(!frame_buffer_->IsFull(), "!frame_buffer_.IsFull()");
  ++last_frame_index_;
  auto* frame = new Frame;
  frame->Initialize(sample_rate_, static_cast<float>(last_frame_index_),
                    amplitudes, aperiodicities, f0);
  // frame->f0 is read after Initialize, which turns an invalid F0 into 0. Each voiced frame adds
  // one frame shift and an unvoiced frame resets the count: with a shift of 80, three voiced
  // frames carry 80, 160 and 240.
  processor_->voiced_duration =
      frame->f0 == 0 ? 0 : processor_->voiced_duration + frame_size_;
  frame->voiced_duration = processor_->voiced_duration;
  return frame_buffer_->Push(frame);
}

int Mirelo::ClosingFrame(int t0) const {
  // The period's last sample is time_ + t0, and the frame holding it is that sample divided by
  // frame_size_, rounded down. At the start (time_ -1), a period of 160 samples with a shift of 80
  // ends at sample 159: ceil(160 / 80) - 1 = frame 1.
  return static_cast<int>(std::ceil(static_cast<float>(t0 + time_ + 1) /
                                    static_cast<float>(frame_size_))) -
         1;
}

bool Mirelo::SynthesizeAvailable(std::vector<int>* periods) {
  MIRELO_CHECK(ready(), "ready()");
  while (buffer_.size() < static_cast<size_t>(frame_size_)) {
    Frame* left = frame_buffer_->Get(frame_buffer_->start_index());
    MIRELO_CHECK(left != nullptr, "left != nullptr");
    int t0 = left->t0;
    int right_index = ClosingFrame(t0);
    if (right_index > frame_buffer_->end_index()) return true;
    Frame* right = frame_buffer_->Get(right_index);
    MIRELO_CHECK(right != nullptr, "right != nullptr");
    if (left->f0 == 0 && right->f0 > 0) {
      // A period opening in silence takes the coming voice's length.
      t0 = right->t0;
      right_index = ClosingFrame(t0);
      if (right_index > frame_buffer_->end_index()) return true;
      right = frame_buffer_->Get(right_index);
      MIRELO_CHECK(right != nullptr, "right != nullptr");
    }
    // Only frame 0 is sampled as a left frame; every other frame is sampled when it is reached as
    // a right frame.
    if (left->index == 0) {
      MIRELO_CHECK(sampler_->Sample(left), "harmonic_sampler_->Sample(left)");
      MIRELO_CHECK(processor_->Process(left), "processor_->Process(left)");
    }
    MIRELO_CHECK(sampler_->Sample(right), "harmonic_sampler_->Sample(right)");
    MIRELO_CHECK(processor_->Process(right), "processor_->Process(right)");
    MIRELO_CHECK(
        dsp_engine_->SynthesizePeriod(t0, *left, *right, &period_wave_),
        "dsp_engine_->SynthesizePeriod( t0, *left, *right, "
        "&period_wave)");
    if (periods != nullptr) periods->push_back(t0);
    time_ += t0;
    buffer_.insert(buffer_.end(), period_wave_.begin(), period_wave_.end());
    MIRELO_CHECK(frame_buffer_->DeleteUntilItem(right_index),
                 "frame_buffer_.DeleteUntilItem(right)");
  }
  return true;
}

bool Mirelo::PushFrameParameters(const std::vector<float>& amplitudes,
                                 const std::vector<float>& aperiodicities,
                                 float f0) {
  return PushFrame(amplitudes, aperiodicities, f0) && SynthesizeAvailable();
}

void Mirelo::PullFrameWaveform(std::vector<float>* waveform) {
  waveform->clear();
  SplitHeadFromVector(frame_size_, &buffer_, waveform);
}

}  // namespace vocoder
}  // namespace tavo
}  // namespace speech
