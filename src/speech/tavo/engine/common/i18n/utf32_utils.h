// Operations on code points.

#ifndef SPEECH_TAVO_ENGINE_COMMON_I18N_UTF32_UTILS_H_
#define SPEECH_TAVO_ENGINE_COMMON_I18N_UTF32_UTILS_H_

#include <cstdint>

namespace speech {

class Utf32Utils {
 public:
  // Writes the conjoining jamo of the precomposed Hangul syllable `c` to
  // `out`: the leading consonant, the vowel and, when there is one, the
  // trailing consonant. Any other code point is written unchanged.
  template <typename OutputIterator>
  static void DecomposeHangeulChar(int32_t c, OutputIterator out) {
    constexpr int32_t kSBase = 0xAC00;
    constexpr int32_t kLBase = 0x1100;
    constexpr int32_t kVBase = 0x1161;
    constexpr int32_t kTBase = 0x11A7;
    constexpr int32_t kTCount = 28;
    constexpr int32_t kNCount = 588;  // Vowels times trailing consonants.
    constexpr int32_t kSCount = 11172;
    if (c < kSBase || c >= kSBase + kSCount) {
      *out++ = c;
      return;
    }
    const int32_t s = c - kSBase;
    *out++ = kLBase + s / kNCount;
    *out++ = kVBase + (s % kNCount) / kTCount;
    const int32_t t = s % kTCount;
    if (t != 0) *out++ = kTBase + t;
  }
};

}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_I18N_UTF32_UTILS_H_
