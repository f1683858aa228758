// Small readers and writers of token features shared by the classifiers
// and parsers of non-standard words.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CLASSIFY_TOKENS_TOKEN_FEATURES_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CLASSIFY_TOKENS_TOKEN_FEATURES_H_

#include <cstdint>
#include <string>

#include "speech/tavo/engine/common/core/tree_map.h"

namespace speech {
namespace tavo {
namespace token_features {

// The string feature `key`, or the empty string when it is missing or of
// another kind.
std::string String(const TreeMap& token, const std::string& key);

// Stores a 64-bit integer under `key`, replacing an earlier value.
void SetInt(TreeMap* token, const std::string& key, int64_t value);

// The nested map under `key`, made when missing or of another kind.
TreeMap* Map(TreeMap* token, const std::string& key);

// The leading integer of `text` as the C library's strtol reads it in base
// 10 (white space, a sign, the longest digit run; 0 without digits),
// saturated to the 64-bit or the 32-bit range. Reads any length without
// allocating.
int64_t ToInt64(const std::string& text);
int32_t ToInt32(const std::string& text);

}  // namespace token_features
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CLASSIFY_TOKENS_TOKEN_FEATURES_H_
