/*
 * Implements the sample compressors and the name-based choice between them. The adaptive path
 * measures each sample's magnitude on a natural-log scale with CompressorFastLog and turns the
 * excess over a gain-dependent threshold into a target log gain. It smooths that target with
 * attack and release coefficients and accumulates the change multiplicatively in gain_. Initialize
 * sets the threshold and coefficients that Compress reads. The linear path maps samples through
 * fixed breakpoint tables.
 */
#include "speech/tavo/engine/dsp/core/dynamic_range_compression.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace {

const float kTargetGain[] = {1, 2, 3, 4, 5};
const float kKneeThreshold[] = {-8, -8, -8.5f, -9, -10};
const float kSignalRange[] = {-65534, -29490, -16384, 16384, 29490, 65534};
const float kSignalCompressedRange[] = {-32767, -26214, -16384,
                                        16384,  26214,  32767};

}  // namespace

// The exponent minus 128, plus a quadratic that is 1 at m = 1 and 2 at m = 2, gives log2(a). For a
// = 2: 0 + 1, and times 0.6931472 that is ln 2.
float CompressorFastLog(float a) {
  uint32_t bits;
  std::memcpy(&bits, &a, sizeof(bits));
  const int exponent = static_cast<int>((bits >> 23) & 0xff);
  const uint32_t mantissa_bits = (bits & 0x7fffffu) | 0x3f800000u;
  float m;
  std::memcpy(&m, &mantissa_bits, sizeof(m));
  return (static_cast<float>(exponent - 128) + m * (m * -0.33333334f + 2.0f) -
          0.6666667f) *
         0.6931472f;
}

AdaptiveDynamicRangeCompression::AdaptiveDynamicRangeCompression() {
  knee_interpolator_.Initialize(kTargetGain, kKneeThreshold, 5);
}

void AdaptiveDynamicRangeCompression::Initialize(float gain,
                                                 float sample_rate) {
  knee_ = knee_interpolator_.Interpolate(gain);
  // Gain 3 gives knee -8.5 and a threshold of about 9.42.
  threshold_ = knee_ * 0.115129255f + 10.397177f;
  sample_rate_ = sample_rate;
  envelope_ = 0;
  gain_ = 1.0f;
  // At 16 kHz, attack is e^(-1/16), about 0.939, and release is e^(-1/240), about 0.996.
  attack_ = expf(-1.0f / (sample_rate * 0.001f));
  release_ = expf(-1.0f / (sample_rate * 0.015f));
  slope_ = -0.85714287f;
}

float AdaptiveDynamicRangeCompression::Compress(float x) {
  float a = std::fabs(x);
  // The comparison also replaces a NaN magnitude, so the envelope stays finite.
  if (!(a >= 0.032767f)) a = 0.032767f;
  if (a > 3.4e38f) a = 3.4e38f;
  float over = CompressorFastLog(a) - threshold_;
  if (over < 0) over = 0;
  const float target = slope_ * over;
  // Deepening gain reduction uses the fast coefficient; easing off uses the slow one.
  const float c = target <= envelope_ ? attack_ : release_;
  const float envelope = target * (1.0f - c) + envelope_ * c;
  const float d = envelope - envelope_;
  // A fifth-order Taylor series of e^d, so gain_ follows e^envelope_ from its unity start.
  gain_ *= 1.0f + d + d * d * 0.5f + d * d * d * 0.16666667f +
           d * d * d * d * 0.041666668f + d * d * d * d * d * 0.008333334f;
  envelope_ = envelope;
  const float y = gain_ * x;
  return y > 32767.0f ? 32767.0f : (y < -32767.0f ? -32767.0f : y);
}

SimpleDynamicRangeCompression::SimpleDynamicRangeCompression() {
  map_.Initialize(kSignalRange, kSignalCompressedRange, 6);
}

bool DynamicRangeCompression::Initialize(const std::string& name, float gain,
                                         float sample_rate) {
  if (name == "non") {
    algorithm_ = kNone;
    return true;
  }
  if (name == "linear") {
    algorithm_ = kLinear;
    return true;
  }
  if (name == "adaptive") {
    algorithm_ = kAdaptive;
    adaptive_.Initialize(gain, sample_rate);
    return true;
  }
  algorithm_ = kClipOnly;
  TAVO_ERROR(
      "dynamic range compression algorithm `%s` is not supported. no "
      "compression is used, just clipping",
      name.c_str());
  return false;
}

}  // namespace tavo
}  // namespace speech
