// The compressor of the HMM output stage: every synthesised sample passes
// through it on its way to a 16-bit integer. It is chosen by name: "non"
// (clipping to +-32767 only), "linear" (a fixed piecewise-linear map that
// saturates at +-32767) or "adaptive" (a 7:1 compressor above a knee that
// depends on the output gain, 1 ms attack, 15 ms release).

#ifndef SPEECH_TAVO_ENGINE_DSP_CORE_DYNAMIC_RANGE_COMPRESSION_H_
#define SPEECH_TAVO_ENGINE_DSP_CORE_DYNAMIC_RANGE_COMPRESSION_H_

#include <string>

#include "speech/tavo/engine/dsp/core/interpolator_linear.h"

namespace speech {
namespace tavo {

using LinearInterpolator =
    sigmod::InterpolatorBase<float, sigmod::InterpolatorLinear<float> >;

// Natural logarithm by the exponent field and a quadratic in the mantissa;
// exact at powers of two, within 0.01 elsewhere. a must be positive and finite.
float CompressorFastLog(float a);

class AdaptiveDynamicRangeCompression {
 public:
  AdaptiveDynamicRangeCompression();

  // Sets the knee from the gain and restarts the envelope at unity gain.
  void Initialize(float gain, float sample_rate);
  // One sample: updates the envelope and the gain and returns the scaled
  // sample clipped to +-32767.
  float Compress(float x);

  float envelope() const { return envelope_; }
  float gain() const { return gain_; }
  float threshold() const { return threshold_; }
  float knee() const { return knee_; }

 private:
  float sample_rate_ = 0;
  float envelope_ = 0;
  float gain_ = 1;
  float attack_ = 0;
  float release_ = 0;
  float slope_ = -0.85714287f;
  float threshold_ = 0;
  float knee_ = 0;
  LinearInterpolator knee_interpolator_;
};

class SimpleDynamicRangeCompression {
 public:
  SimpleDynamicRangeCompression();
  float Compress(float x) { return map_.Interpolate(x); }

 private:
  LinearInterpolator map_;
};

class DynamicRangeCompression {
 public:
  enum Algorithm { kClipOnly = 0, kNone = 1, kLinear = 2, kAdaptive = 3 };

  // "non", "linear" or "adaptive" (exact case). Any other name logs an Error,
  // leaves clipping only and returns false.
  bool Initialize(const std::string& name, float gain, float sample_rate);

  // The compressed sample, within +-32767, ready for truncation. A NaN stays
  // NaN; the caller's conversion to 16 bits maps it to 0.
  float Apply(float x) {
    switch (algorithm_) {
      case kAdaptive:
        return adaptive_.Compress(x);
      case kLinear:
        return simple_.Compress(x);
      default:
        return x > 32767.0f ? 32767.0f : (x < -32767.0f ? -32767.0f : x);
    }
  }

  int algorithm() const { return algorithm_; }
  const AdaptiveDynamicRangeCompression& adaptive() const { return adaptive_; }

 private:
  int algorithm_ = kNone;
  AdaptiveDynamicRangeCompression adaptive_;
  SimpleDynamicRangeCompression simple_;
};

// Truncates a compressed sample toward zero to 16 bits; NaN gives 0 and the
// value is clipped to +-32767 first.
inline short ToInt16(float x) {
  if (!(x == x)) return 0;
  if (x > 32767.0f) return 32767;
  if (x < -32767.0f) return -32767;
  return static_cast<short>(x);
}

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_DSP_CORE_DYNAMIC_RANGE_COMPRESSION_H_
