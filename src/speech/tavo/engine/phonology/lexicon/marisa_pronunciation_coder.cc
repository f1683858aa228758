/*
 * Turns a numeric word id into phone symbols by restoring the id's key from the pronunciation trie
 * and mapping each key byte through the phone mapping. PronAsVector and AllVariants build on
 * Decode and split its output at the separator phone. Load and Save handle the trie block before
 * the mapping block, so a resource must be written and read in that same order.
 */
#include "speech/tavo/engine/phonology/lexicon/marisa_pronunciation_coder.h"

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {

// Out-of-class definition of the static array, which the comparisons against kSeparator below use
// by address.
constexpr char MarisaPronunciationCoder::kSeparator[];

bool MarisaPronunciationCoder::Load(FileResource* resource) {
  // A trie failure returns false without a log line of its own here.
  if (!pron_trie_.Load(resource)) return false;
  if (!phone_mapping_.Load(resource)) {
    TAVO_ERROR("Failed to load phone mapping!");
    return false;
  }
  return true;
}

bool MarisaPronunciationCoder::Save(FileResource* resource) const {
  if (!pron_trie_.Save(resource)) return false;
  if (!phone_mapping_.Save(resource)) {
    TAVO_ERROR("Failed to save phone mapping!");
    return false;
  }
  return true;
}

bool MarisaPronunciationCoder::Decode(uint32_t word_id,
                                      std::vector<std::string>* phones) const {
  phones->clear();
  std::string key;
  // The null-trie and range checks run before RestoreKey, so an id at or past num_keys never
  // reaches the trie.
  if (pron_trie_.trie() == nullptr || word_id >= pron_trie_.num_keys() ||
      !pron_trie_.RestoreKey(word_id, &key)) {
    TAVO_ERROR("Failed to restore key for word ID \"%u\"", word_id);
    return false;
  }
  phones->reserve(key.size());
  for (const char byte : key) {
    std::string phone;
    // The cast turns bytes 128 to 255 into negative codes, which the mapping rejects.
    if (!phone_mapping_.Decode(static_cast<signed char>(byte), &phone)) {
      TAVO_ERROR("Failed to decode key for word ID \"%u\"", word_id);
      // Cleared so that a failing call never leaves a partial pronunciation behind.
      phones->clear();
      return false;
    }
    phones->push_back(std::move(phone));
  }
  return true;
}

std::vector<std::string> MarisaPronunciationCoder::PronAsVector(
    uint32_t word_id, int variant, bool drop_separators) const {
  std::vector<std::string> phones;
  if (!Decode(word_id, &phones)) return {};
  std::vector<std::string> current;
  unsigned int k = 0;
  for (std::string& phone : phones) {
    // Example: phones "a b | c d" and variant 1: the separator closes variant 0 (k 0, no match),
    // clears it and sets k to 1; the loop ends and the check after it returns "c d". With variant
    // 0 and separators kept, the result is "a b |".
    if (phone == kSeparator) {
      if (!drop_separators) current.push_back(phone);
      if (variant >= 0 && k == static_cast<unsigned int>(variant)) {
        return current;
      }
      current.clear();
      ++k;
    } else {
      current.push_back(std::move(phone));
    }
  }
  // A negative variant compares as a huge unsigned number: never reached.
  if (k >= static_cast<unsigned int>(variant)) return current;
  // Reached when the variant lies past the last one: for "a b | c d" and variant 2, k ends at 1
  // and the log reports 2 variants.
  TAVO_ERROR(
      "word ID \"%u\": Invalid variant ID %d specified (overall %u "
      "variants found)!",
      word_id, variant, k + 1);
  return {};
}

bool MarisaPronunciationCoder::AllVariants(
    uint32_t word_id, std::vector<std::vector<std::string>>* variants) const {
  variants->clear();
  std::vector<std::string> phones;
  if (!Decode(word_id, &phones)) return false;
  // The first variant always exists, so an empty key gives one empty variant and a trailing
  // separator gives an empty last variant.
  variants->emplace_back();
  for (std::string& phone : phones) {
    if (phone == kSeparator) {
      variants->emplace_back();
    } else {
      variants->back().push_back(std::move(phone));
    }
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
