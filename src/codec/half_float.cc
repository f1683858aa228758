#include "codec/half_float.h"

namespace speech {

uint16_t Binary16::FromFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
  const uint32_t exponent = (bits >> 23) & 0xFF;
  const uint32_t top = (bits >> 13) & 0x3FF;  // Top 10 fraction bits.

  if (exponent == 0) return sign;  // Zero or a float subnormal.
  if (exponent <= 112) {
    // Below 2^-14: a half subnormal, or zero once everything shifts out.
    const uint32_t shift = 113 - exponent;
    if (shift >= 11) return sign;
    return static_cast<uint16_t>(sign | ((top | 0x400) >> shift));
  }
  if (exponent <= 142) {
    return static_cast<uint16_t>(sign | ((exponent - 112) << 10) | top);
  }
  if (exponent <= 254) return static_cast<uint16_t>(sign | 0x7C00);
  // Infinity or NaN.
  return static_cast<uint16_t>(sign | 0x7C00 | top);
}

}  // namespace speech
