/*
 * Reads and writes single features of a token's TreeMap, and parses the leading decimal integer of
 * a text. String looks the key up quietly and turns a missing or non-string value into an empty
 * string. Map returns the nested map stored under the key, or stores a fresh one there when there
 * is none. ToInt64 reads white space, a sign and digits by hand, saturating instead of
 * overflowing, and ToInt32 clamps that result.
 */
#include "speech/tavo/engine/text_normalizer/classify_tokens/token_features.h"

#include <cstdint>
#include <string>

#include "speech/tavo/engine/common/core/typed_params.h"

namespace speech {
namespace tavo {
namespace token_features {

std::string String(const TreeMap& token, const std::string& key) {
  // A missing key and a value of another kind both give null here, and both read as an empty
  // string.
  const Val* value = typed_params::FindQuiet(token, key, Val::STRING);
  return value == nullptr ? std::string() : *value->sval;
}

void SetInt(TreeMap* token, const std::string& key, int64_t value) {
  token->set_val(key, new Val(value));
}

TreeMap* Map(TreeMap* token, const std::string& key) {
  if (token->contains(key)) {
    Val* value = (*token)[key];
    // A FEATS value that holds a null map is treated like a missing one and gets replaced.
    if (value->type == Val::FEATS && value->tmval != nullptr) {
      return value->tmval;
    }
  }
  // A value of another kind is replaced (and freed) by a new map.
  TreeMap* nested = new TreeMap;
  token->set_val(key, new Val(nested, true));
  return nested;
}

int64_t ToInt64(const std::string& text) {
  size_t i = 0;
  // Besides the space, '\t' through '\r' covers tab, newline, vertical tab, form feed and carriage
  // return, the set isspace accepts in the C locale.
  while (i < text.size() &&
         (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // The magnitude in unsigned arithmetic, held at one past the positive
  // limit once it gets there.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    // With the positive limit 9223372036854775807, a magnitude of 922337203685477580 followed by
    // digit 8 gives (limit - 8) / 10 = 922337203685477579, which is smaller, so the magnitude
    // sticks at the limit. Digit 7 still fits. Once the magnitude is at the limit it stays there
    // for every later digit.
    magnitude =
        magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
  }
  if (!negative) return static_cast<int64_t>(magnitude);
  // 2^63 has no positive int64_t, so it cannot be negated and INT64_MIN is returned directly.
  return magnitude == (uint64_t{1} << 63) ? INT64_MIN
                                          : -static_cast<int64_t>(magnitude);
}

int32_t ToInt32(const std::string& text) {
  const int64_t value = ToInt64(text);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace token_features
}  // namespace tavo
}  // namespace speech
