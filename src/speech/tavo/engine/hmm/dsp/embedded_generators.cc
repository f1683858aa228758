/*
 * Produces the voiced and noise sample streams of the mixed excitation frame by frame, into
 * buffers of B samples whose first B - S samples repeat the previous frame's tail. The cosine
 * generator advances a phase by 2 pi F0 / fs per sample. It evaluates the sum of sin(k * phase)
 * over the harmonics below Nyquist in closed form with lookup tables. The ring variant reads its
 * F0 values from a short ring fed one value per frame. The pulse generator counts samples and
 * emits a pulse each time the count passes the pitch period. Each utterance starts with SetUp and
 * FirstFrame; for ContinueFrame's copied overlap to be the previous tail, ShiftExcitation(S) must
 * run between frames.
 */
#include "speech/tavo/engine/hmm/dsp/embedded_generators.h"

#include <algorithm>
#include <cmath>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace dsp {
namespace me {
namespace {

// Subtracting this turns each cosine lookup into a sine, since cos(x - pi/2) = sin(x).
constexpr float kHalfPi = 1.5707964f;
// Below this |sin(phase / 2)| the harmonic sum is taken as 0: closer to a
// multiple of 2 pi the table approximation of the quotient breaks down.
constexpr float kMinDenominator = 1e-3f;

}  // namespace

void ShiftLeft(std::vector<float>* v, size_t n) {
  // If n reaches the size, the whole vector is zeroed instead of moved.
  if (n >= v->size()) {
    std::fill(v->begin(), v->end(), 0.0f);
    return;
  }
  std::move(v->begin() + n, v->end(), v->begin());
  std::fill(v->end() - n, v->end(), 0.0f);
}

CosineExcitationImpl::CosineExcitationImpl(int sample_rate,
                                           unsigned buffer_length,
                                           unsigned frame_length)
    : voiced_(buffer_length, 0.0f),
      noise_(buffer_length, 0.0f),
      buffer_length_(buffer_length),
      frame_length_(frame_length),
      overlap_(buffer_length - frame_length),
      sample_rate_(sample_rate),
      random_(814),
      cosine_(256),
      table_scale_(static_cast<float>(256 / (2 * M_PI))),
      fine_cosine_(128),
      phase_scale_(static_cast<float>(8388608.0 / (2 * M_PI))) {
  // cosine_ samples one turn at 256 points. table_scale_ turns radians into table steps, and
  // masking with 255 wraps any angle into one turn.
  for (int i = 0; i < 256; ++i) {
    cosine_[i] = static_cast<float>(std::cos(2 * M_PI * i / 256));
  }
  // fine_cosine_ holds 64 segments as pairs: the cosine at the segment start and the slope per
  // phase step. phase_scale_ maps a turn to 8388608 steps, so a segment spans 8388608 / 64 =
  // 131072 steps, and the slope is (next - here) / 131072. This gives the denominator a
  // piecewise-linear table, where the numerator uses the plain one.
  for (int m = 0; m < 64; ++m) {
    const double here = std::cos(2 * M_PI * m / 64);
    const double next = std::cos(2 * M_PI * (m + 1) / 64);
    fine_cosine_[2 * m] = static_cast<float>(here);
    fine_cosine_[2 * m + 1] = static_cast<float>((next - here) * 2 * M_PI /
                                                 (8388608.0 * 2 * M_PI / 64));
  }
}

bool CosineExcitationImpl::SetUp(const std::vector<float>& f0s, unsigned) {
  // Reseeding makes every utterance draw the same noise sequence.
  random_.Seed(814);
  f0_count_ = static_cast<uint32_t>(f0s.size());
  // The harmonic count used when F0 is 40 Hz or less; at 16 kHz it is floor(8000 / 150) = 53.
  unvoiced_harmonics_ = floorf(static_cast<float>(sample_rate_) * 0.5f / 150);
  phase_ = 0;
  voiced_.assign(buffer_length_, 0.0f);
  noise_.assign(buffer_length_, 0.0f);
  frame_counter_ = 0;
  // The interpolator is given the caller's F0 array directly, so f0s must outlive the utterance.
  interpolator_.Reset(f0s.data(), f0_count_);
  return true;
}

void CosineExcitationImpl::ComputeSample(unsigned i, float f0) {
  f0 = UsableF0(f0);
  // Above the Nyquist frequency no harmonic is left; one is kept.
  const float half_rate = static_cast<float>(sample_rate_ / 2);
  if (f0 > half_rate) f0 = half_rate;
  // phase_ grows by 2 pi f0 / fs per sample; at 200 Hz and 16 kHz that is 0.0785 rad.
  phase_ = static_cast<float>(phase_ + f0 * (2 * M_PI / sample_rate_));
  float harmonics, amplitude;
  // Above 40 Hz the harmonics fill 0 ... fs/2, and the amplitude 1/sqrt(K) keeps the power of K
  // unit sines at 1/2; at 200 Hz and 16 kHz, K = 40. At or below 40 Hz, including an unvoiced 0,
  // the count is fixed and the amplitude shrinks with F0, down to 0.
  if (f0 > 40) {
    harmonics = floorf(half_rate / f0);
    amplitude = 1 / sqrtf(harmonics);
  } else {
    harmonics = unvoiced_harmonics_;
    amplitude = sqrtf(2 * std::fabs(f0) / static_cast<float>(sample_rate_));
  }
  const float h = phase_ / 2;
  // Fixed-point phase of h - pi/2. Going through int32 lets negative angles wrap modulo 2^32, a
  // whole number of 8388608-step turns, so bits 17-22 pick the segment and bits 0-16 the offset
  // within it.
  const uint32_t u =
      static_cast<uint32_t>(static_cast<int32_t>(phase_scale_ * (h - kHalfPi)));
  const uint32_t m = (u >> 17) & 63;
  // d = cos(h - pi/2) = sin(phase / 2), the denominator of the closed form.
  const float d = fine_cosine_[2 * m] +
                  fine_cosine_[2 * m + 1] * static_cast<float>(u & 0x1ffff);
  // At a multiple of 2 pi the exact harmonic sum is 0 as well.
  if (std::fabs(d) < kMinDenominator) {
    voiced_[i] = 0;
  } else {
    // With K harmonics, sin((K + 1) h) * sin(K h) / sin(h) equals the sum of sin(k * phase) for k
    // = 1 ... K; the two lookups shifted by pi/2 give the two sines of the numerator.
    const uint32_t a = static_cast<uint32_t>(
        static_cast<int32_t>((h + harmonics * h - kHalfPi) * table_scale_));
    const uint32_t b = static_cast<uint32_t>(
        static_cast<int32_t>((harmonics * h - kHalfPi) * table_scale_));
    voiced_[i] = amplitude * cosine_[a & 255] * cosine_[b & 255] / d;
  }
  // Noise is drawn for every sample, voiced or not, so the random sequence does not depend on F0.
  noise_[i] = random_.Uniform(-0.7f, 0.7f);
}

void CosineExcitationImpl::RunSamples(unsigned from, std::vector<float>* voiced,
                                      std::vector<float>* noise) {
  // Each frame spans S + 1 interpolation steps; j counts the step within the current segment and
  // starts at from, so a continued frame resumes at step B - S.
  const int32_t divisions = static_cast<int32_t>(frame_length_) + 1;
  interpolator_.CheckSlope(divisions);
  unsigned j = from;
  for (unsigned i = from; i < buffer_length_; ++i) {
    // Sample S moves the interpolator to the next frame's segment, and j restarts at 0 there.
    if (i == frame_length_) {
      interpolator_.Advance(divisions);
      j = 0;
    }
    ComputeSample(i, interpolator_.Interpolation(j));
    (*voiced)[i] = voiced_[i];
    (*noise)[i] = noise_[i];
    ++j;
  }
}

bool CosineExcitationImpl::FirstFrame(std::vector<float>* voiced,
                                      std::vector<float>* noise) {
  // The first frame computes all B samples; frame_counter_ becomes 1.
  RunSamples(0, voiced, noise);
  ++frame_counter_;
  return true;
}

void CosineExcitationImpl::StartFrame() {
  // While the interpolator has a point after the current one, the counter advances and becomes the
  // new index. Otherwise it advances once more only when it is two short of the F0 count.
  if (interpolator_.index() + 1 < interpolator_.size()) {
    ++frame_counter_;
    interpolator_.set_index(frame_counter_);
  } else if (frame_counter_ + 2 == f0_count_) {
    ++frame_counter_;
  }
}

bool CosineExcitationImpl::ContinueFrame(std::vector<float>* voiced,
                                         std::vector<float>* noise) {
  // Wraps phase_ into [0, 2 pi) once per frame, so 7.0 becomes 0.717, keeping the fixed-point
  // products in ComputeSample small.
  phase_ =
      static_cast<float>(phase_ - std::floor(phase_ / (2 * M_PI)) * (2 * M_PI));
  // These are the previous frame's last B - S samples only after ShiftExcitation(S) has moved them
  // to the front.
  std::copy(voiced_.begin(), voiced_.begin() + overlap_, voiced->begin());
  std::copy(noise_.begin(), noise_.begin() + overlap_, noise->begin());
  StartFrame();
  RunSamples(overlap_, voiced, noise);
  return true;
}

void CosineExcitationImpl::ShiftExcitation(unsigned n) {
  ShiftLeft(&voiced_, n);
  ShiftLeft(&noise_, n);
}

CosineExcitationImplBuf::CosineExcitationImplBuf(int sample_rate,
                                                 unsigned buffer_length,
                                                 unsigned frame_length)
    : CosineExcitationImpl(sample_rate, buffer_length, frame_length),
      ring_((buffer_length + frame_length - 1) / frame_length + 2, 0.0f) {}

bool CosineExcitationImplBuf::SetUp(const std::vector<float>& initial_f0s,
                                    unsigned num_frames) {
  // The base set-up points the interpolator at initial_f0s. f0_count_ is then replaced by the
  // utterance length, since the ring holds only a window of it.
  CosineExcitationImpl::SetUp(initial_f0s, num_frames);
  f0_count_ = num_frames;
  std::fill(ring_.begin(), ring_.end(), 0.0f);
  pushed_count_ = 0;
  // initial_count() is the ring size plus one.
  if (initial_f0s.size() != initial_count()) {
    TAVO_ERROR("Invalid size of F0 excitation buffer: %d <-> %d",
               static_cast<int>(initial_f0s.size()),
               static_cast<int>(initial_count()));
    // On failure the interpolator is pointed at the zeroed ring instead of the caller's vector.
    interpolator_.Reset(ring_.data(), static_cast<uint32_t>(ring_.size()));
    return false;
  }
  // Pushing ring size + 1 values shifts the first one out and leaves the rest in the ring.
  for (float f0 : initial_f0s) push_f0(f0);
  return true;
}

void CosineExcitationImplBuf::push_f0(float f0) {
  // The oldest value drops off the front, the newest goes at the back, and the interpolator is
  // reset over the updated ring.
  std::move(ring_.begin() + 1, ring_.end(), ring_.begin());
  ring_.back() = f0;
  ++pushed_count_;
  interpolator_.Reset(ring_.data(), static_cast<uint32_t>(ring_.size()));
}

void CosineExcitationImplBuf::StartFrame() {
  // While more than three frames remain, the counter advances and the interpolator index returns
  // to 1 if a next point exists. Near the end the counter only advances until it reaches f0_count_
  // - 1.
  if (frame_counter_ + 3 < f0_count_) {
    if (interpolator_.index() + 1 < interpolator_.size()) {
      interpolator_.set_index(1);
    }
    ++frame_counter_;
  } else if (frame_counter_ + 1 < f0_count_) {
    ++frame_counter_;
  }
}

// overlap_ is buffer_length - frame_length in unsigned arithmetic, so buffer_length must be at
// least frame_length.
PulsesExcitationImpl::PulsesExcitationImpl(int sample_rate,
                                           unsigned buffer_length,
                                           unsigned frame_length)
    : sample_rate_(sample_rate),
      pulses_(buffer_length, 0.0f),
      noise_(buffer_length, 0.0f),
      buffer_length_(buffer_length),
      frame_length_(frame_length),
      overlap_(buffer_length - frame_length),
      random_(814) {}

bool PulsesExcitationImpl::SetUp(const std::vector<float>& f0s, unsigned) {
  random_.Seed(814);
  pulses_.assign(buffer_length_, 0.0f);
  noise_.assign(buffer_length_, 0.0f);
  // The frame count comes from the vector, the num_frames argument is not used, and the F0 data is
  // kept by pointer.
  num_frames_ = static_cast<uint32_t>(f0s.size());
  f0s_ = f0s.data();
  current_frame_ = 0;
  carried_counter_ = 0;
  return true;
}

void PulsesExcitationImpl::ComputeSample(unsigned i, float* counter,
                                         unsigned* frame, float* f0,
                                         float* period) {
  // The counter runs only while a period is set. At sample S the next frame's F0 takes over if
  // there is one, and its period replaces the old one only when that F0 is voiced.
  if (*period != 0) *counter += 1;
  if (i == frame_length_ && *frame + 1 < num_frames_) {
    ++*frame;
    *f0 = UsableF0(f0s_[*frame]);
    if (*f0 != 0) *period = PeriodOf(*f0);
  } else if (*period != 0 && *counter > *period) {
    pulses_[i] = sqrtf(*period);
    *counter -= *period;
  } else {
    pulses_[i] = 0;
  }
  // Noise here spans [-1.2, 1.2], wider than the cosine generator's.
  noise_[i] = random_.Uniform(-1.2f, 1.2f);
}

bool PulsesExcitationImpl::FirstFrame(std::vector<float>* pulses,
                                      std::vector<float>* noise) {
  // The counter starts equal to the period, so the first voiced sample pulses at once.
  float f0 = current_frame_ < num_frames_ ? UsableF0(f0s_[current_frame_]) : 0;
  float period = PeriodOf(f0);
  float counter = period;
  unsigned frame = 0;
  for (unsigned i = 0; i < buffer_length_; ++i) {
    ComputeSample(i, &counter, &frame, &f0, &period);
    (*pulses)[i] = pulses_[i];
    (*noise)[i] = noise_[i];
  }
  ++current_frame_;
  // Only the integer part of the counter is carried to the next frame.
  carried_counter_ = static_cast<uint32_t>(counter);
  return true;
}

bool PulsesExcitationImpl::ContinueFrame(std::vector<float>* pulses,
                                         std::vector<float>* noise) {
  std::copy(pulses_.begin(), pulses_.begin() + overlap_, pulses->begin());
  std::copy(noise_.begin(), noise_.begin() + overlap_, noise->begin());
  // With no frame after the current one, the new part is zeroed and the call still succeeds.
  if (current_frame_ + 1 >= num_frames_) {
    TAVO_WARN(
        "No excitation generation for this frame (current_frame_ + 1 >= "
        "num_frames_)");
    std::fill(pulses->begin() + overlap_, pulses->begin() + buffer_length_,
              0.0f);
    std::fill(noise->begin() + overlap_, noise->begin() + buffer_length_, 0.0f);
    return true;
  }
  // The new frame's F0 applies from sample B - S; at sample S, ComputeSample moves to the frame
  // after it, if there is one.
  ++current_frame_;
  unsigned frame = current_frame_;
  float f0 = UsableF0(f0s_[frame]);
  float period = PeriodOf(f0);
  float counter = static_cast<float>(carried_counter_);
  for (unsigned i = overlap_; i < buffer_length_; ++i) {
    ComputeSample(i, &counter, &frame, &f0, &period);
    (*pulses)[i] = pulses_[i];
    (*noise)[i] = noise_[i];
  }
  carried_counter_ = static_cast<uint32_t>(counter);
  return true;
}

void PulsesExcitationImpl::ShiftExcitation(unsigned n) {
  ShiftLeft(&pulses_, n);
  ShiftLeft(&noise_, n);
}

}  // namespace me
}  // namespace dsp
}  // namespace tavo
}  // namespace speech
