/*
 * Provides readers of the "parse" map that classification leaves on a token. Each key must be
 * plain, meaning non-empty and dot-free, before any typed_params lookup. Of fetches the map and
 * logs when it is missing. The Required readers log the token's name and class and return false.
 * The other readers fail silently with false or an empty string.
 */
#include "speech/tavo/engine/text_normalizer/verbalize/parse_fields.h"

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/typed_params.h"
#include "speech/tavo/engine/text_normalizer/classify_tokens/token_features.h"

namespace speech {
namespace tavo {
namespace parse_fields {
namespace {

// A plain key: a dotted one would be read as a path.
bool Plain(const std::string& key) {
  return !key.empty() && key.find('.') == std::string::npos;
}

}  // namespace

// Returns nullptr, with an error logged, when the token has no "parse" or typed_params::Map gives
// no map for it.
const TreeMap* Of(const LinguisticItem& token) {
  const TreeMap* parse =
      token.contains("parse") ? typed_params::Map(token, "parse") : nullptr;
  if (parse == nullptr) {
    TAVO_ERROR("Token %s of class %s has no parse",
               token_features::String(token, "name").c_str(),
               token_features::String(token, "semiotic_class").c_str());
  }
  return parse;
}

bool Has(const TreeMap& parse, const std::string& key) {
  return Plain(key) && parse.contains(key);
}

// False when the key is dotted or empty, absent, or not an integer according to typed_params.
bool Int(const TreeMap& parse, const std::string& key, int64_t* value) {
  return Has(parse, key) && typed_params::Int(parse, key, value);
}

bool Int32(const TreeMap& parse, const std::string& key, int32_t* value) {
  int64_t wide = 0;
  if (!Int(parse, key, &wide)) return false;
  *value = static_cast<int32_t>(static_cast<uint32_t>(wide));
  return true;
}

bool RequiredInt(const LinguisticItem& token, const TreeMap& parse,
                 const std::string& key, int64_t* value) {
  if (Int(parse, key, value)) return true;
  TAVO_ERROR("Token %s of class %s has no integer '%s'",
             token_features::String(token, "name").c_str(),
             token_features::String(token, "semiotic_class").c_str(),
             key.c_str());
  return false;
}

// A missing key and an empty string both give "", so callers cannot tell the two apart.
std::string String(const TreeMap& parse, const std::string& key) {
  const std::string* value =
      Has(parse, key) ? typed_params::String(parse, key) : nullptr;
  return value == nullptr ? std::string() : *value;
}

bool RequiredString(const LinguisticItem& token, const TreeMap& parse,
                    const std::string& key, std::string* value) {
  const std::string* text =
      Has(parse, key) ? typed_params::String(parse, key) : nullptr;
  if (text != nullptr) {
    *value = *text;
    return true;
  }
  TAVO_ERROR("Token %s of class %s has no string '%s'",
             token_features::String(token, "name").c_str(),
             token_features::String(token, "semiotic_class").c_str(),
             key.c_str());
  return false;
}

// An empty style counts as missing, so it also yields `fallback`.
std::string Style(const TreeMap& parse, const std::string& fallback) {
  const std::string style = String(parse, "style");
  return style.empty() ? fallback : style;
}

}  // namespace parse_fields
}  // namespace tavo
}  // namespace speech
