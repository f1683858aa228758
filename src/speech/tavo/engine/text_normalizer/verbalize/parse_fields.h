// Reading the "parse" map of a classified token, whose fields come from the
// parsers and from request markup: a field of the wrong kind is logged and
// counts as missing, and a field a reading cannot do without is reported
// against the token instead of ending the process.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_PARSE_FIELDS_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_PARSE_FIELDS_H_

#include <cstdint>
#include <string>

#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/ling_arch/linguistic_item.h"

namespace speech {
namespace tavo {
namespace parse_fields {

// The token's nested "parse" map; null after an error naming the token.
const TreeMap* Of(const LinguisticItem& token);

// Whether `parse` holds `key` (a plain key) at all.
bool Has(const TreeMap& parse, const std::string& key);

// The integer `key`; false when missing or of another kind.
bool Int(const TreeMap& parse, const std::string& key, int64_t* value);
// The same, read as a 32-bit value (its low 32 bits, signed).
bool Int32(const TreeMap& parse, const std::string& key, int32_t* value);
// The integer `key`; false after an error naming the token and the field
// when it is missing or of another kind.
bool RequiredInt(const LinguisticItem& token, const TreeMap& parse,
                 const std::string& key, int64_t* value);

// The string `key`, or the empty string when missing or of another kind.
std::string String(const TreeMap& parse, const std::string& key);
// The string `key`; false after an error naming the token and the field.
bool RequiredString(const LinguisticItem& token, const TreeMap& parse,
                    const std::string& key, std::string* value);

// The reading style: "style" when it is a non-empty string, else
// `fallback`.
std::string Style(const TreeMap& parse, const std::string& fallback);

}  // namespace parse_fields
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_PARSE_FIELDS_H_
