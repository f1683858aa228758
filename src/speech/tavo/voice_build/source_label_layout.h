// The full-context label layout of the open English HMM voices, as their
// tree questions test it:
//
//   p1^p2-p3+p4=p5@p6_p7/A:a1_a2_a3/B:b1-b2-b3@b4-b5&b6-b7#b8-b9$b10-b11
//   !b12-b13;b14-b15|b16/C:c1+c2+c3/D:d1_d2/E:e1+e2@e3+e4&e5+e6#e7+e8
//   /F:f1_f2/G:g1_g2/H:h1=h2@h3=h4|h5/I:i1_i2/J:j1+j2-j3
//
// (one line in a label). "x" is an undefined value. A question pattern
// tests one field: its value stands between the delimiters of that field,
// so "*=5@*" is h2 (a number) and "*=aa@*" is p5 (a phone).

#ifndef SPEECH_TAVO_VOICE_BUILD_SOURCE_LABEL_LAYOUT_H_
#define SPEECH_TAVO_VOICE_BUILD_SOURCE_LABEL_LAYOUT_H_

#include <string>
#include <vector>

namespace speech {
namespace tavo {
namespace voice_build {

// What a field's values look like.
enum class SourceValueKind {
  kPhone,         // a phone name ("aa", "h#") or "x"
  kNumber,        // digits or "x"
  kVowel,         // a vowel name, "novowel" or "x"
  kPartOfSpeech,  // a guessed part of speech ("det", "content"), "0" or "x"
  kTone,          // a ToBI end tone ("L-L%", "NONE") or "x"
};

struct SourceField {
  const char* name;   // "p1" ... "j3"
  const char* left;   // the text before the value, "" at the label's start
  const char* right;  // the text after the value, "" at the label's end
  SourceValueKind kind;
};

// Every field, in label order.
const std::vector<SourceField>& SourceFields();
// The field named `name`, or null.
const SourceField* FindSourceField(const std::string& name);

// A question pattern taken apart: the field it tests and the value it asks
// for (which may hold "?" wildcards).
struct SourcePattern {
  const SourceField* field = nullptr;
  std::string value;
};

// Takes `pattern` apart. Patterns are "*<left><value><right>*", anchored at
// the label's start ("<value>^*") or end ("*-<value>") for the first and
// last field. A value that fits both a phone field and another field is
// the other field's when it is "x". False, with the reason in `error`, when
// no field or more than one fits.
bool ParseSourcePattern(const std::string& pattern, SourcePattern* out,
                        std::string* error);

// True when `value` is a value of `kind` ("?" standing for any character).
bool IsSourceValue(SourceValueKind kind, const std::string& value);

}  // namespace voice_build
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_VOICE_BUILD_SOURCE_LABEL_LAYOUT_H_
