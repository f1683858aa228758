/*
 * Turns any lexicon that lists its word ids and spellings into the tries of a MarisaLexicon,
 * writing straight into its members. Build runs in a fixed order. It collects and checks every
 * word's phones and builds the phone mapping. It codes each word's variants into one byte string
 * and numbers those strings in the pronunciation trie. It then stores the fixed word ids and last
 * indexes every spelling under keys made of the spelling and a position. Each trie is built before
 * its key ids are looked up, so later steps rest on the earlier Build calls. Rejected input logs
 * an error and returns false, with target left partly filled.
 */
#include "speech/tavo/engine/phonology/lexicon/marisa_lexicon_builder.h"

#include <cstdint>
#include <map>
#include <set>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/marisa_lexicon.h"

namespace speech {
namespace tavo {
namespace {

// One compression type for every trie the builder makes, so all of them are built the same way.
constexpr MarisaDictionary::CompressionType kCompression =
    MarisaDictionary::kDefaultCompression;

// True when word_id holds any character outside '0'..'9'. An empty id yields false, so it counts
// as digits only.
bool HasNonDigit(const std::string& word_id) {
  for (const char c : word_id) {
    if (c < '0' || c > '9') return true;
  }
  return false;
}

// The phones of every variant of every word, checked.
bool CollectPhones(
    const Lexicon& source, const std::vector<std::string>& word_ids,
    std::map<std::string, std::vector<std::vector<std::string>>>* words,
    std::set<std::string>* symbols) {
  for (const std::string& id : word_ids) {
    const std::vector<std::string> prons = source.AllProns(id);
    if (prons.empty()) {
      TAVO_ERROR("Word ID \"%s\" has no pronunciation", id.c_str());
      return false;
    }
    // Variants are appended in the order AllProns returns them, and that order fixes their variant
    // numbers in the coded key.
    std::vector<std::vector<std::string>>& variants = (*words)[id];
    for (const std::string& pron : prons) {
      std::vector<std::string> phones = string_utils::SplitString(pron, ' ');
      // A pronunciation that splits into no phones, such as a lone space in the tests, is refused
      // because it would add no codes to the key.
      if (phones.empty()) {
        TAVO_ERROR("Word ID \"%s\" has an empty pronunciation", id.c_str());
        return false;
      }
      for (const std::string& phone : phones) {
        // The separator marks variant boundaries in the coded key, so a phone spelled the same way
        // would make those boundaries ambiguous.
        if (phone == MarisaPronunciationCoder::kSeparator) {
          TAVO_ERROR(
              "Word ID \"%s\" uses the variant separator \"%s\" as a "
              "phone",
              id.c_str(), MarisaPronunciationCoder::kSeparator);
          return false;
        }
        // symbols is a set, so each phone counts once toward the limit, however many words use it.
        symbols->insert(phone);
      }
      variants.push_back(std::move(phones));
    }
  }
  return true;
}

// Adds the spelling's index keys; false when a key is taken (a spelling
// ending in digits against one with ten or more word ids).
bool AddIndexKeys(const std::string& spelling,
                  const std::vector<uint32_t>& values,
                  MarisaKeyValueTrie<unsigned int>* trie,
                  std::set<std::string>* keys) {
  // Key k is the spelling followed by the decimal index k. For example, "cat" with two ids gives
  // "cat0" and "cat1", while "a1" with one id and "a" with eleven ids both produce "a10".
  for (size_t k = 0; k < values.size(); ++k) {
    const std::string key = spelling + std::to_string(k);
    if (!keys->insert(key).second) {
      TAVO_ERROR(
          "Spelling \"%s\": index key \"%s\" is already used by "
          "another spelling",
          spelling.c_str(), key.c_str());
      return false;
    }
    trie->Add(key, values[k]);
  }
  return true;
}

}  // namespace

// Out-of-class definition of the static constexpr member, which code before C++17 needs wherever
// the constant is odr-used.
constexpr size_t MarisaLexiconBuilder::kMaxPhoneSymbols;

bool MarisaLexiconBuilder::Build(const Lexicon& source, const Options& options,
                                 MarisaLexicon* target) {
  std::vector<std::string> word_ids = source.AllWordIds();
  CombinedLexicon::UniqueVector(&word_ids);
  std::map<std::string, std::vector<std::vector<std::string>>> words;
  std::set<std::string> symbols;
  if (!CollectPhones(source, word_ids, &words, &symbols)) return false;

  // Phone codes: the key ids of the phone mapping, all below 128.
  symbols.insert(MarisaPronunciationCoder::kSeparator);
  // The separator takes one of the 128 codes, so at most 127 real phones fit. For example, 128
  // distinct phones plus the separator make 129 symbols and fail, reported as "128 phone symbols".
  if (symbols.size() > kMaxPhoneSymbols) {
    TAVO_ERROR(
        "Too many phones: %zu phone symbols and the separator \"%s\"; "
        "a compressed lexicon codes at most %zu",
        symbols.size() - 1, MarisaPronunciationCoder::kSeparator,
        kMaxPhoneSymbols - 1);
    return false;
  }
  MarisaDictionary& mapping = target->pron_coder_.phone_mapping_.mapping_;
  // The symbols come out of the set in sorted order.
  for (const std::string& symbol : symbols) mapping.Add(symbol);
  if (!mapping.Build(kCompression)) return false;

  // Coded pronunciations; their key ids are the numeric word ids.
  std::map<std::string, std::string> coded;
  MarisaDictionary& prons = target->pron_coder_.pron_trie_;
  // Each code is stored as a single char. Keeping codes below 128 keeps them out of the range that
  // reads back negative where char is signed.
  const char separator =
      static_cast<char>(mapping.Lookup(MarisaPronunciationCoder::kSeparator));
  for (const auto& word : words) {
    std::string key;
    for (const std::vector<std::string>& variant : word.second) {
      // The separator goes only between variants, never after the last one. For example, "a b" and
      // "c d" become code(a) code(b) sep code(c) code(d).
      if (!key.empty()) key.push_back(separator);
      for (const std::string& phone : variant) {
        key.push_back(static_cast<char>(mapping.Lookup(phone)));
      }
    }
    // Words with identical variant lists get identical keys and so share one key id, which in
    // numeric mode makes them one numeric word id.
    coded[word.first] = key;
    prons.Add(key);
  }
  if (!prons.Build(kCompression)) return false;
  std::map<std::string, uint32_t> numeric;
  for (const auto& word : coded) {
    // Lookup is valid only after prons.Build above. The key id it returns becomes the word's
    // numeric id.
    numeric[word.first] = static_cast<uint32_t>(prons.Lookup(word.second));
  }

  // Fixed word ids: every id without `numeric_ids`, the listed ones with it.
  const auto is_fixed = [&options](const std::string& id) {
    return !options.numeric_ids || options.fixed_ids.count(id) > 0;
  };
  for (const std::string& id : word_ids) {
    if (!is_fixed(id)) continue;
    if (!HasNonDigit(id)) {
      TAVO_ERROR(
          "Word ID \"%s\" holds only digits: a compressed lexicon "
          "reads it as a pronunciation key; store words under "
          "their pronunciation keys instead",
          id.c_str());
      return false;
    }
    target->fixed_words_dictionary_.Add(id);
    // A fixed id maps to the numeric key of its pronunciations, so a fixed word and a numeric word
    // with the same phones return the same pronunciation.
    target->words_to_pron_trie_.Add(id, numeric[id]);
  }
  // This dictionary must be built before the spelling loop, which reads each fixed id's key id
  // from it.
  if (!target->fixed_words_dictionary_.Build(kCompression)) return false;

  // Each spelling's word ids, by index key, in the source's order: fixed
  // ids by their key in the fixed words dictionary, numeric ones by value.
  std::set<std::string> keys;
  for (const std::string& spelling : source.AllSpellings()) {
    std::vector<uint32_t> values;
    size_t fixed = 0;
    const std::vector<std::string> ids = source.WordIdsFromSpelling(spelling);
    for (const std::string& id : ids) {
      // Every id a spelling lists must have had its pronunciations collected above, or it would
      // have neither a numeric key nor a fixed key.
      if (words.count(id) == 0) {
        TAVO_ERROR("Spelling \"%s\": word ID \"%s\" has no entry",
                   spelling.c_str(), id.c_str());
        return false;
      }
      if (is_fixed(id)) {
        ++fixed;
        values.push_back(
            static_cast<uint32_t>(target->fixed_words_dictionary_.Lookup(id)));
      } else {
        values.push_back(numeric[id]);
      }
    }
    // A spelling goes into only one of the two tries. If all its ids are fixed it goes to the
    // fixed-words trie. A spelling with no ids has fixed == 0, so it falls to spelling_trie_ with
    // no keys added.
    if (fixed != 0 && fixed != ids.size()) {
      TAVO_ERROR(
          "Spelling \"%s\" has fixed and numeric word IDs: a compressed "
          "lexicon indexes a spelling one way only",
          spelling.c_str());
      return false;
    }
    MarisaKeyValueTrie<unsigned int>* by_spelling =
        fixed != 0 ? &target->spelling_to_fixed_words_trie_
                   : &target->spelling_trie_;
    if (!AddIndexKeys(spelling, values, by_spelling, &keys)) return false;
  }

  // Pruned spellings go into their own dictionary and carry no word ids.
  for (const std::string& spelling : options.pruned_spellings) {
    target->pruned_spelling_dictionary_.Add(spelling);
  }
  // The four remaining tries are built in turn. && stops at the first failure, leaving the later
  // tries unbuilt.
  return target->spelling_trie_.Build(kCompression) &&
         target->spelling_to_fixed_words_trie_.Build(kCompression) &&
         target->words_to_pron_trie_.Build(kCompression) &&
         target->pruned_spelling_dictionary_.Build(kCompression);
}

}  // namespace tavo
}  // namespace speech
