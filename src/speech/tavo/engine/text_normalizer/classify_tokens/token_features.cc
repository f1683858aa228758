#include "speech/tavo/engine/text_normalizer/classify_tokens/token_features.h"

#include <cstdint>
#include <string>

#include "speech/tavo/engine/common/core/typed_params.h"

namespace speech {
namespace tavo {
namespace token_features {

std::string String(const TreeMap& token, const std::string& key) {
  const Val* value = typed_params::FindQuiet(token, key, Val::STRING);
  return value == nullptr ? std::string() : *value->sval;
}

void SetInt(TreeMap* token, const std::string& key, int64_t value) {
  token->set_val(key, new Val(value));
}

TreeMap* Map(TreeMap* token, const std::string& key) {
  if (token->contains(key)) {
    Val* value = (*token)[key];
    if (value->type == Val::FEATS && value->tmval != nullptr) {
      return value->tmval;
    }
  }
  // A value of another kind is replaced (and freed) by a new map.
  TreeMap* nested = new TreeMap;
  token->set_val(key, new Val(nested, true));
  return nested;
}

int32_t ToInt32(const std::string& text) {
  size_t i = 0;
  while (i < text.size() &&
         (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulates the magnitude up to one past the 32-bit limit.
  const int64_t limit = negative ? int64_t{2147483648} : int64_t{2147483647};
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > limit) magnitude = limit;
  }
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace token_features
}  // namespace tavo
}  // namespace speech
