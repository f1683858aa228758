// IEEE 754 binary16 ("half") floats, stored as 16-bit patterns.
//
// Bit 15 is the sign, bits 10-14 the exponent (bias 15), bits 0-9 the
// fraction; exponent 31 is infinity (fraction 0) or NaN, exponent 0 zero or
// a subnormal. FromFloat truncates toward zero and never rounds up, so
// magnitudes from 65504 to just below 65536 become 65504 and anything from
// 65536 up becomes infinity. ToFloat is exact.

#ifndef CODEC_HALF_FLOAT_H_
#define CODEC_HALF_FLOAT_H_

#include <cstdint>
#include <cstring>

namespace speech {

class Binary16 {
 public:
  // The smallest positive half, 2^-24.
  static constexpr float kMinimumPositiveDenormalValue = 0x1p-24f;
  // The smallest positive normal half, 2^-14.
  static constexpr float kMinimumPositiveNormalValue = 0x1p-14f;
  // The largest finite half.
  static constexpr float kMaximumFiniteValue = 65504.0f;

  // The half pattern of `value`, truncated toward zero. Infinities stay
  // infinities; a NaN keeps the top 10 bits of its fraction (and becomes an
  // infinity when they are all 0).
  static uint16_t FromFloat(float value);

  // The float of exactly the value of the half pattern `half`.
  static inline float ToFloat(uint16_t half);
};

inline float Binary16::ToFloat(uint16_t half) {
  const uint32_t sign = static_cast<uint32_t>(half & 0x8000) << 16;
  uint32_t exponent = (half >> 10) & 0x1F;
  uint32_t fraction = half & 0x3FF;
  uint32_t bits;
  if (exponent == 31) {
    bits = sign | 0x7F800000u | (fraction << 13);
  } else if (exponent == 0) {
    if (fraction == 0) {
      bits = sign;
    } else {
      // Subnormal: normalise so that the implicit bit (bit 10) is set.
      exponent = 113;
      while ((fraction & 0x400) == 0) {
        fraction <<= 1;
        --exponent;
      }
      bits = sign | (exponent << 23) | ((fraction & 0x3FF) << 13);
    }
  } else {
    bits = sign | ((exponent + 112) << 23) | (fraction << 13);
  }
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

}  // namespace speech

#endif  // CODEC_HALF_FLOAT_H_
