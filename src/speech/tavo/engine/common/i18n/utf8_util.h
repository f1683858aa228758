// A lenient UTF-8 codec.
//
// Decoding accepts the long (up to six-byte) form of UTF-8 and never fails:
// a byte that cannot start a character becomes U+FFFD, a sequence broken by
// a byte that is not a continuation byte becomes one U+FFFD (that byte is
// dropped with it), and a sequence cut short by the end of the text is
// dropped. Overlong forms, surrogates and values above U+10FFFF are returned
// as decoded. Encoding writes one to six bytes per code point; decoding then
// encoding a valid UTF-8 text gives the same bytes.

#ifndef SPEECH_TAVO_ENGINE_COMMON_I18N_UTF8_UTIL_H_
#define SPEECH_TAVO_ENGINE_COMMON_I18N_UTF8_UTIL_H_

#include <cstdint>
#include <string>
#include <vector>

// Appends the code points of `text` to `code_points` (which is not cleared).
void Utf8StringToCodePoints(const std::string& text,
                            std::vector<int32_t>* code_points);

// The UTF-8 encoding of `code_points`. A negative value is written as its
// low 8 bits.
std::string CodePointsToUtf8String(const std::vector<int32_t>& code_points);

namespace speech {
namespace tavo {

class Utf8UnicodeConverter {
 public:
  // One string per decoded character, each the UTF-8 encoding of that code
  // point alone (so an invalid byte comes back as U+FFFD, EF BF BD).
  static std::vector<std::string> Utf8StringToVector(const std::string& text);

  // The code points of `text`.
  static std::vector<int32_t> Utf8ToUnicode(const std::string& text);
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_I18N_UTF8_UTIL_H_
