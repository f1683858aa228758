/*
 * Takes tree-question patterns of the source label layout apart. SourceFields lists every field in
 * label order, with the text around its value and the kind of value it holds. ParseSourcePattern
 * strips the outer stars, tries each field's delimiters on what remains, checks the value with
 * IsSourceValue, and accepts the pattern only when a single field is left after "x" is given to a
 * non-phone field. FindSourceField scans the same table by exact name.
 */
#include "speech/tavo/voice_build/source_label_layout.h"

#include <cstring>

namespace speech {
namespace tavo {
namespace voice_build {
namespace {

// These are plain ASCII ranges, so the result does not depend on the locale.
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Every character of `value` passes `ok` (or is "?"); `value` is not empty.
template <typename Predicate>
bool AllOf(const std::string& value, Predicate ok) {
  // An empty value never passes, so a pattern whose delimiters touch names no field.
  if (value.empty()) return false;
  for (const char c : value) {
    if (c != '?' && !ok(c)) return false;
  }
  return true;
}

// An empty suffix or prefix always matches. That is how the first and last fields, whose outer
// delimiter is "", match on their anchored side.
bool EndsWith(const std::string& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

// The table is allocated once and never freed, so its entries keep fixed addresses that
// SourcePattern::field can point to for the whole run. Delimiters repeat across fields (a2 sits
// between "_" and "_"), which is why one pattern can fit several fields.
const std::vector<SourceField>& SourceFields() {
  typedef SourceValueKind K;
  static const std::vector<SourceField>* const kFields =
      new std::vector<SourceField>{
          {"p1", "", "^", K::kPhone},     {"p2", "^", "-", K::kPhone},
          {"p3", "-", "+", K::kPhone},    {"p4", "+", "=", K::kPhone},
          {"p5", "=", "@", K::kPhone},    {"p6", "@", "_", K::kNumber},
          {"p7", "_", "/A:", K::kNumber}, {"a1", "/A:", "_", K::kNumber},
          {"a2", "_", "_", K::kNumber},   {"a3", "_", "/B:", K::kNumber},
          {"b1", "/B:", "-", K::kNumber}, {"b2", "-", "-", K::kNumber},
          {"b3", "-", "@", K::kNumber},   {"b4", "@", "-", K::kNumber},
          {"b5", "-", "&", K::kNumber},   {"b6", "&", "-", K::kNumber},
          {"b7", "-", "#", K::kNumber},   {"b8", "#", "-", K::kNumber},
          {"b9", "-", "$", K::kNumber},   {"b10", "$", "-", K::kNumber},
          {"b11", "-", "!", K::kNumber},  {"b12", "!", "-", K::kNumber},
          {"b13", "-", ";", K::kNumber},  {"b14", ";", "-", K::kNumber},
          {"b15", "-", "|", K::kNumber},  {"b16", "|", "/C:", K::kVowel},
          {"c1", "/C:", "+", K::kNumber}, {"c2", "+", "+", K::kNumber},
          {"c3", "+", "/D:", K::kNumber}, {"d1", "/D:", "_", K::kPartOfSpeech},
          {"d2", "_", "/E:", K::kNumber}, {"e1", "/E:", "+", K::kPartOfSpeech},
          {"e2", "+", "@", K::kNumber},   {"e3", "@", "+", K::kNumber},
          {"e4", "+", "&", K::kNumber},   {"e5", "&", "+", K::kNumber},
          {"e6", "+", "#", K::kNumber},   {"e7", "#", "+", K::kNumber},
          {"e8", "+", "/F:", K::kNumber}, {"f1", "/F:", "_", K::kPartOfSpeech},
          {"f2", "_", "/G:", K::kNumber}, {"g1", "/G:", "_", K::kNumber},
          {"g2", "_", "/H:", K::kNumber}, {"h1", "/H:", "=", K::kNumber},
          {"h2", "=", "@", K::kNumber},   {"h3", "@", "=", K::kNumber},
          {"h4", "=", "|", K::kNumber},   {"h5", "|", "/I:", K::kTone},
          {"i1", "/I:", "=", K::kNumber}, {"i2", "=", "/J:", K::kNumber},
          {"j1", "/J:", "+", K::kNumber}, {"j2", "+", "-", K::kNumber},
          {"j3", "-", "", K::kNumber},
      };
  return *kFields;
}

// This is a linear scan with an exact, case-sensitive match. An unknown name gives null.
const SourceField* FindSourceField(const std::string& name) {
  for (const SourceField& field : SourceFields()) {
    if (name == field.name) return &field;
  }
  return nullptr;
}

// "x" is accepted before the kind is checked, so it is a value of every kind. For an empty value,
// value[0] reads the string's terminating null, which IsLower rejects.
bool IsSourceValue(SourceValueKind kind, const std::string& value) {
  if (value == "x") return true;
  switch (kind) {
    case SourceValueKind::kPhone:
      // A phone starts with a letter, so "?" alone is a number.
      return IsLower(value[0]) &&
             AllOf(value, [](char c) { return IsLower(c) || c == '#'; });
    // Every character must be a digit or "?", so "?" and "1?" are numbers.
    case SourceValueKind::kNumber:
      return AllOf(value, IsDigit);
    case SourceValueKind::kVowel:
      return AllOf(value, IsLower);
    case SourceValueKind::kPartOfSpeech:
      // "0" is accepted as a part of speech alongside lowercase names.
      return value == "0" || AllOf(value, IsLower);
    case SourceValueKind::kTone:
      // This accepts uppercase letters, '-' and '%', so "L-L%" and "NONE" pass.
      return AllOf(value, [](char c) {
        return (c >= 'A' && c <= 'Z') || c == '-' || c == '%';
      });
  }
  // Reached only for a kind outside the enumerated values.
  return false;
}

bool ParseSourcePattern(const std::string& pattern, SourcePattern* out,
                        std::string* error) {
  // Strip the stars that stand for the rest of the label.
  const bool open_start = !pattern.empty() && pattern.front() == '*';
  // Requiring size > 1 keeps a lone "*" from counting as both an open start and an open end. It
  // then leaves an empty middle instead of a negative length.
  const bool open_end = pattern.size() > 1 && pattern.back() == '*';
  std::string middle = pattern.substr(open_start ? 1 : 0,
                                      pattern.size() - open_start - open_end);
  std::vector<SourcePattern> found;
  for (const SourceField& field : SourceFields()) {
    // Only the first field may be anchored at the start, only the last at
    // the end; all others are open on both sides.
    const bool first = field.left[0] == '\0';
    const bool last = field.right[0] == '\0';
    // The first field needs a start without a star and every other field needs one; the same holds
    // for the last field and the end. For "aa^*", only p1 passes this check.
    if (open_start == first || open_end == last) continue;
    if (!StartsWith(middle, field.left) || !EndsWith(middle, field.right)) {
      continue;
    }
    const size_t left = std::strlen(field.left);
    const size_t right = std::strlen(field.right);
    // The value must be non-empty. This also rejects a middle where the left and right delimiters
    // would overlap, such as "_" against a2's "_" and "_".
    if (middle.size() <= left + right) continue;
    const std::string value = middle.substr(left, middle.size() - left - right);
    // A star inside the value means the pattern spans more than one field, so this field does not
    // fit.
    if (value.find('*') != std::string::npos) continue;
    if (!IsSourceValue(field.kind, value)) continue;
    found.push_back(SourcePattern{&field, value});
  }
  // "x" fits every kind: a phone field then gives way to the other one.
  if (found.size() > 1) {
    std::vector<SourcePattern> others;
    for (const SourcePattern& candidate : found) {
      if (candidate.field->kind != SourceValueKind::kPhone) {
        others.push_back(candidate);
      }
    }
    if (!others.empty() && found[0].value == "x") found = others;
  }
  if (found.size() == 1) {
    *out = found[0];
    return true;
  }
  // `error` is optional; a null pointer only skips the message.
  if (error != nullptr) {
    *error = found.empty()
                 ? "the pattern \"" + pattern + "\" tests no known field"
                 : "the pattern \"" + pattern + "\" fits more than one field";
  }
  return false;
}

}  // namespace voice_build
}  // namespace tavo
}  // namespace speech
