#include "speech/tavo/engine/phonology/lexicon/pronunciation_char_mapping.h"

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {

bool PronunciationCharMapping::Decode(int code, std::string* phone) const {
  // Negative codes (bytes 128 to 255) name no symbol.
  if (code < 0 || !mapping_.RestoreKey(static_cast<uint32_t>(code), phone)) {
    TAVO_ERROR("Failed to restore key ID \"%d\" in the trie", code);
    return false;
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
