/*
 * Answers lexicon queries from the compressed tries. Pronunciation queries go through
 * ResolveWordId, which maps a fixed word id to its numeric id or parses a digit-only one, and then
 * through the pronunciation coder; "sil" bypasses both. Spelling queries read the index keys
 * spelling+0, spelling+1, ..., first from the fixed-words trie and otherwise from the numeric
 * spelling trie. Load and Save handle the blocks in the same order, and only Save handles the
 * header. Operations that would need a full listing log an Error and answer empty.
 */
#include "speech/tavo/engine/phonology/lexicon/marisa_lexicon.h"

#include <cstdlib>
#include <limits>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_comparator.h"

namespace speech {
namespace tavo {
namespace {

// The silence word answers with itself as its only phone and as its one variant, whatever the
// tries hold.
const char kSilence[] = "sil";

// The empty id passes as numeric, so it resolves to 0 unless the caller excludes it.
bool IsNumeric(const std::string& word_id) {
  for (const char c : word_id) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The value of a numeric word id (all digits; the empty id reads 0); false
// beyond 32 bits.
bool NumericValue(const std::string& word_id, uint32_t* value) {
  // Because n is checked after every digit, it is at most 4294967295 before the next multiply, so
  // the 64-bit value cannot overflow: "4294967295" passes and "4294967296" fails.
  uint64_t n = 0;
  for (const char c : word_id) {
    n = n * 10 + static_cast<uint64_t>(c - '0');
    if (n > std::numeric_limits<uint32_t>::max()) return false;
  }
  *value = static_cast<uint32_t>(n);
  return true;
}

// "read" with k 2 gives "read2".
std::string IndexKey(const std::string& spelling, unsigned int k) {
  return spelling + std::to_string(k);
}

}  // namespace

MarisaLexicon::MarisaLexicon() { type_ = kCompressedSpellingsMarisa; }

MarisaLexicon::~MarisaLexicon() = default;

// A non-numeric id that the words-to-pron trie lacks fails without logging; only a numeric id too
// large for 32 bits logs.
bool MarisaLexicon::ResolveWordId(const std::string& word_id,
                                  uint32_t* numeric) const {
  if (!IsNumeric(word_id)) {
    unsigned int value = 0;
    if (!words_to_pron_trie_.GetValue(word_id, &value)) return false;
    *numeric = value;
    return true;
  }
  if (!NumericValue(word_id, numeric)) {
    TAVO_ERROR("Failed to restore key for word ID \"%s\"", word_id.c_str());
    return false;
  }
  return true;
}

std::vector<std::string> MarisaLexicon::PronAsVector(
    const std::string& word_id, int variant, bool drop_separators) const {
  if (word_id == kSilence) return {kSilence};
  uint32_t numeric = 0;
  if (!ResolveWordId(word_id, &numeric)) return {};
  return pron_coder_.PronAsVector(numeric, variant, drop_separators);
}

std::vector<std::vector<std::string>> MarisaLexicon::Variants(
    const std::string& word_id) const {
  std::vector<std::vector<std::string>> variants;
  if (word_id == kSilence) {
    variants.push_back({kSilence});
    return variants;
  }
  uint32_t numeric = 0;
  if (ResolveWordId(word_id, &numeric)) {
    pron_coder_.AllVariants(numeric, &variants);
  }
  return variants;
}

void MarisaLexicon::Clear() {}

bool MarisaLexicon::Contains(const std::string& word_id) const {
  // The empty check matters because the empty id would parse as numeric 0. Any word with a first
  // variant counts as contained.
  return !word_id.empty() && !PronAsVector(word_id, 0).empty();
}

bool MarisaLexicon::ContainsPron(const std::string& word_id,
                                 const std::string& /*pron_id*/) const {
  return Contains(word_id);
}

std::vector<std::string> MarisaLexicon::AllProns(
    const std::string& word_id) const {
  std::vector<std::string> prons;
  for (const std::vector<std::string>& variant : Variants(word_id)) {
    prons.push_back(string_utils::UnSplitString(variant));
  }
  return prons;
}

std::map<std::string, std::string> MarisaLexicon::AllPronsMap(
    const std::string& word_id) const {
  std::map<std::string, std::string> prons;
  const std::vector<std::string> all = AllProns(word_id);
  // The keys are the variant positions as text, "0", "1", ..., which is the form PronMap parses.
  for (size_t i = 0; i < all.size(); ++i) prons[std::to_string(i)] = all[i];
  return prons;
}

int MarisaLexicon::NumProns(const std::string& word_id) const {
  return static_cast<int>(Variants(word_id).size());
}

std::string MarisaLexicon::Pron(const std::string& word_id, int variant) const {
  return string_utils::UnSplitString(PronAsVector(word_id, variant));
}

std::string MarisaLexicon::PronMap(const std::string& word_id,
                                   const std::string& pron_id) const {
  // strtol reads text that is not a number as 0, so "x" picks variant 0. A negative value, or one
  // beyond int, passes -1 to Pron.
  const long variant = strtol(pron_id.c_str(), nullptr, 10);
  if (variant < 0 || variant > std::numeric_limits<int>::max()) {
    return Pron(word_id, -1);
  }
  return Pron(word_id, static_cast<int>(variant));
}

std::vector<std::string> MarisaLexicon::PronAsVector(const std::string& word_id,
                                                     int variant) const {
  // The plain Lexicon form drops the "|" separators.
  return PronAsVector(word_id, variant, true);
}

std::vector<std::string> MarisaLexicon::AllSpellings(
    const std::string& /*word_id*/) const {
  TAVO_ERROR("Operation not supported by this type of lexicon");
  return {};
}

std::string MarisaLexicon::Spelling(const std::string& /*word_id*/,
                                    int /*variant*/) const {
  TAVO_ERROR("Operation not supported by this type of lexicon");
  return "";
}

std::vector<std::string> MarisaLexicon::WordIdsFromSpelling(
    const std::string& spelling) const {
  std::vector<std::string> ids;
  unsigned int value = 0;
  // A spelling with fixed word ids is answered from the fixed-words trie alone. The numeric trie
  // is consulted only when spelling+"0" is missing there.
  if (spelling_to_fixed_words_trie_.GetValue(IndexKey(spelling, 0), &value)) {
    // Keys continue with spelling+1, spelling+2, ... until one is missing, so ids must sit at
    // consecutive indices. A single key id that the dictionary cannot restore discards every id
    // found so far.
    for (unsigned int k = 1;; ++k) {
      std::string id;
      if (!fixed_words_dictionary_.RestoreKey(value, &id)) {
        TAVO_ERROR("spelling \"%s\": Failed to restore word ID from key",
                   spelling.c_str());
        return {};
      }
      ids.push_back(id);
      if (!spelling_to_fixed_words_trie_.GetValue(IndexKey(spelling, k),
                                                  &value)) {
        return ids;
      }
    }
  }
  for (unsigned int k = 0;
       spelling_trie_.GetValue(IndexKey(spelling, k), &value); ++k) {
    // Numeric ids come back as decimal text, the form that ResolveWordId parses.
    ids.push_back(std::to_string(value));
  }
  return ids;
}

std::vector<std::string> MarisaLexicon::AllWordIds() const {
  TAVO_ERROR("Operation (currently) not supported by this type of lexicon");
  return {};
}

std::vector<std::string> MarisaLexicon::AllSpellings() const {
  TAVO_ERROR("Operation (currently) not supported by this type of lexicon");
  return {};
}

bool MarisaLexicon::IsValidSpelling(const std::string& spelling) const {
  // A spelling is valid when it has word ids, or else when the pruned dictionary holds it. A
  // negative Lookup result counts as absent.
  if (Lexicon::IsValidSpelling(spelling)) return true;
  return pruned_spelling_dictionary_.Lookup(spelling) >= 0;
}

int MarisaLexicon::Size() const {
  TAVO_ERROR("Operation not supported by this type of lexicon");
  return 0;
}

bool MarisaLexicon::Load(FileResource* resource, bool /*flag*/) {
  // Blocks are read in file order from the current position, with the coder reading its own
  // blocks. The first failure stops the rest and leaves the earlier tries loaded.
  return spelling_trie_.Load(resource) &&
         spelling_to_fixed_words_trie_.Load(resource) &&
         words_to_pron_trie_.Load(resource) && pron_coder_.Load(resource) &&
         pruned_spelling_dictionary_.Load(resource) &&
         fixed_words_dictionary_.Load(resource);
}

bool MarisaLexicon::Save(FileResource* resource) const {
  const char kHeader[] = "VIRELLE lexicon\nFormat 05\n";
  // fprintf must report the full header length; sizeof counts the closing NUL, hence the minus
  // one.
  if (resource->fprintf("%s", kHeader) !=
      static_cast<int64_t>(sizeof(kHeader) - 1)) {
    return false;
  }
  // A reader skips one line break after the header: a body that starts
  // with one (the first block's size is 10 modulo 256) needs a second.
  if ((spelling_trie_.total_size() & 0xff) == '\n' &&
      resource->fprintf("\n") != 1) {
    return false;
  }
  // The blocks go out in the same order Load reads them, so a saved file loads back block for
  // block.
  return spelling_trie_.Save(resource) &&
         spelling_to_fixed_words_trie_.Save(resource) &&
         words_to_pron_trie_.Save(resource) && pron_coder_.Save(resource) &&
         pruned_spelling_dictionary_.Save(resource) &&
         fixed_words_dictionary_.Save(resource);
}

std::string MarisaLexicon::ToString(const std::string& /*word_id*/) const {
  TAVO_ERROR("Operation not supported by this type of lexicon");
  return "";
}

bool MarisaLexicon::CompareToOther(const Lexicon& other) const {
  // Only a combined lexicon is compared against; any other type is skipped with a warning and
  // counts as equal.
  if (other.type_ != kCombined) {
    TAVO_WARN(
        "Can only compare spelling-only lexicon against combined "
        "lexicon!");
    return true;
  }
  TAVO_INFO("Comparing against combined lexicon ...");
  // Word ids are compared by position, so both lexicons must list a spelling's ids in the same
  // order.
  for (const std::string& spelling : other.AllSpellings()) {
    const std::vector<std::string> a = other.WordIdsFromSpelling(spelling);
    const std::vector<std::string> b = WordIdsFromSpelling(spelling);
    if (a.size() != b.size()) {
      TAVO_ERROR(
          "Spelling \"%s\": Mismatching number of word IDs: %d in "
          "combined lex and %d in compressed",
          spelling.c_str(), static_cast<int>(a.size()),
          static_cast<int>(b.size()));
      return false;
    }
    for (size_t j = 0; j < b.size(); ++j) {
      // b[j] is this lexicon's id and a[j] the combined lexicon's, so each id is asked of its own
      // lexicon.
      if (!Contains(b[j])) {
        TAVO_ERROR(
            "Failed to find numeric word ID (original: \"%s\") in the "
            "compressed lexicon",
            a[j].c_str());
        return false;
      }
      const int nb = NumProns(b[j]);
      const int na = other.NumProns(a[j]);
      if (na != nb) {
        TAVO_ERROR(
            "word ID \"%s\": Mismatching number of pronunciations "
            "(original: %d vs. compressed: %d)!",
            a[j].c_str(), na, nb);
        return false;
      }
      for (int v = 0; v < nb; ++v) {
        const std::vector<std::string> pb = PronAsVector(b[j], v);
        const std::vector<std::string> pa = other.PronAsVector(a[j], v);
        // Lengths are checked first so that the index from FirstDifference is valid in both
        // vectors; an index below the size marks the first differing phone.
        if (pa.size() != pb.size()) {
          TAVO_ERROR(
              "word ID \"%s\", variant %d: Mismatching number of "
              "phones (original: %d vs. compressed: %d)!",
              a[j].c_str(), v, static_cast<int>(pa.size()),
              static_cast<int>(pb.size()));
          return false;
        }
        const size_t i = FirstDifference(pa, pb);
        if (i < pa.size()) {
          TAVO_ERROR(
              "word ID \"%s\", variant %d: Mismatching phones "
              "(original: %s vs. compressed: %s)!",
              a[j].c_str(), v, pa[i].c_str(), pb[i].c_str());
          return false;
        }
      }
    }
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
