// The sample generators of the embedded mixed excitation. Each fills two
// streams of B = S + 33 samples per frame, a voiced one and a white-noise one;
// every frame after the first starts with the last 33 samples of the previous
// frame, so the generator runs 33 samples ahead of the frame being output.
//
// CosineExcitationImpl: the voiced stream is the band-limited sum of the
//   harmonics of an F0 interpolated linearly from frame to frame.
// CosineExcitationImplBuf: the same over a short ring of F0 values that the
//   streaming driver feeds one per frame.
// PulsesExcitationImpl: single-sample pulses of height sqrt(period) at the
//   pitch period of the current frame.
//
// All draw their noise from math::Random<float>, reseeded with 814 at
// construction and at every utterance set-up. F0 values are in Hz, 0 for an
// unvoiced frame; a negative or non-finite F0 is read as 0.

#ifndef SPEECH_TAVO_ENGINE_HMM_DSP_EMBEDDED_GENERATORS_H_
#define SPEECH_TAVO_ENGINE_HMM_DSP_EMBEDDED_GENERATORS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "speech/tavo/engine/dsp/core/incremental_interpolation.h"
#include "speech/tavo/engine/hmm/dsp/random.h"

namespace speech {
namespace tavo {
namespace dsp {
namespace me {

// The F0 a generator uses for a track value: 0 for negative or non-finite
// values.
inline float UsableF0(float f0) { return f0 > 0 && f0 <= 3.0e38f ? f0 : 0.0f; }

// Drops the first n values of *v, zeros entering at the end.
void ShiftLeft(std::vector<float>* v, size_t n);

class CosineExcitationImpl {
 public:
  CosineExcitationImpl(int sample_rate, unsigned buffer_length,
                       unsigned frame_length);
  virtual ~CosineExcitationImpl() = default;

  // Starts an utterance over its F0 track (kept by the caller, not copied).
  // num_frames is used by the ring variant only.
  virtual bool SetUp(const std::vector<float>& f0s, unsigned num_frames);
  // Fills all B samples of both outputs (each holding at least B entries).
  bool FirstFrame(std::vector<float>* voiced, std::vector<float>* noise);
  // The next frame: the overlap of the previous one, then new samples.
  bool ContinueFrame(std::vector<float>* voiced, std::vector<float>* noise);
  // Drops the first n samples of both streams, zeros entering at the end.
  void ShiftExcitation(unsigned n);

  // One sample i of both streams at F0 f0.
  void ComputeSample(unsigned i, float f0);

  const std::vector<float>& voiced() const { return voiced_; }
  float phase() const { return phase_; }

 protected:
  // Moves the interpolator to the segment of a new frame.
  virtual void StartFrame();
  // Samples from..B - 1 with step counter j = from, the segment advancing at
  // sample S.
  void RunSamples(unsigned from, std::vector<float>* voiced,
                  std::vector<float>* noise);

  std::vector<float> voiced_;
  std::vector<float> noise_;
  uint32_t buffer_length_;
  uint32_t frame_length_;
  uint32_t f0_count_ = 0;
  IncrementalLinearInterpolation1D<float> interpolator_;
  uint32_t frame_counter_ = 0;
  uint32_t overlap_;
  float phase_ = 0;
  int32_t sample_rate_;
  float unvoiced_harmonics_ = 0;
  math::Random<float> random_;
  std::vector<float> cosine_;
  float table_scale_;
  std::vector<float> fine_cosine_;
  float phase_scale_;
};

class CosineExcitationImplBuf : public CosineExcitationImpl {
 public:
  CosineExcitationImplBuf(int sample_rate, unsigned buffer_length,
                          unsigned frame_length);

  // Starts an utterance of num_frames frames from the driver's first F0
  // values, which must number exactly initial_count(); otherwise logs an
  // Error and fails.
  bool SetUp(const std::vector<float>& initial_f0s,
             unsigned num_frames) override;
  // Appends the F0 of a further frame to the ring.
  void push_f0(float f0);

  unsigned initial_count() const {
    return static_cast<unsigned>(ring_.size()) + 1;
  }
  uint32_t pushed_count() const { return pushed_count_; }

 protected:
  void StartFrame() override;

 private:
  std::vector<float> ring_;
  uint32_t pushed_count_ = 0;
};

class PulsesExcitationImpl {
 public:
  PulsesExcitationImpl(int sample_rate, unsigned buffer_length,
                       unsigned frame_length);

  bool SetUp(const std::vector<float>& f0s, unsigned num_frames);
  bool FirstFrame(std::vector<float>* pulses, std::vector<float>* noise);
  // Past the last frame: logs a Warn and gives the overlap, then zeros.
  bool ContinueFrame(std::vector<float>* pulses, std::vector<float>* noise);
  void ShiftExcitation(unsigned n);

  void ComputeSample(unsigned i, float* counter, unsigned* frame, float* f0,
                     float* period);

 private:
  float PeriodOf(float f0) const {
    f0 = UsableF0(f0);
    if (f0 == 0) return 0.0f;
    // A tiny F0 gives a period no frame reaches; the cap keeps the counter
    // within what its integer carry can hold.
    const float period = static_cast<float>(sample_rate_) / f0;
    return period < 1e7f ? period : 1e7f;
  }

  int32_t sample_rate_;
  std::vector<float> pulses_;
  std::vector<float> noise_;
  uint32_t buffer_length_;
  uint32_t frame_length_;
  uint32_t num_frames_ = 0;
  const float* f0s_ = nullptr;
  uint32_t current_frame_ = 0;
  uint32_t overlap_;
  uint32_t carried_counter_ = 0;
  math::Random<float> random_;
};

}  // namespace me
}  // namespace dsp
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DSP_EMBEDDED_GENERATORS_H_
