/*
 * Holds a whole lexicon as one LexiconProto and answers word queries through two side indexes: a
 * map from word id to a pointer into the proto's entries, and a map from spelling to the ids that
 * carry it. Load parses the binary message, builds both indexes and then rejects duplicate ids.
 * Filter and Add change the entries and rebuild the word-id index, because swapping or removing
 * entries changes which entry each stored pointer refers to. Every per-word query goes through
 * FindEntry, which refuses to answer after Clear until MakeWordIdIndex has run again. The spelling
 * index is only ever appended to, so its lists are sorted and deduplicated when read.
 */
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"

#include <google/protobuf/text_format.h>

#include <utility>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"

namespace speech {
namespace tavo {
namespace {

// One line of protobuf text with UTF-8 left unescaped, as Save and ToString
// print entries.
std::string SingleLine(const google::protobuf::Message& message) {
  // Single-line mode ends the text with a space instead of a newline. Save relies on that space
  // when it closes each entry with "}", and turns it into the line end of the vowels line.
  google::protobuf::TextFormat::Printer printer;
  printer.SetSingleLineMode(true);
  printer.SetUseUtf8StringEscaping(true);
  std::string text;
  printer.PrintToString(message, &text);
  return text;
}

// The write asks for text.size() items of one byte each, so a full write returns exactly that
// count; anything shorter counts as failure.
bool WriteAll(FileResource* resource, const std::string& text) {
  return resource->write(text.data(), 1, static_cast<int64_t>(text.size())) ==
         static_cast<int64_t>(text.size());
}

}  // namespace

// Sets the type tag inherited from Lexicon; the tests expect it to read 0.
CombinedLexicon::CombinedLexicon() { type_ = kCombined; }

CombinedLexicon::~CombinedLexicon() = default;

// Also invalidates the word-id index, since its pointers referred to the cleared entries. Per-word
// queries then log an error and answer nothing until MakeWordIdIndex runs again. The spelling
// index is not touched here.
void CombinedLexicon::Clear() {
  lexicon_.Clear();
  word_id_index_.clear();
  word_id_index_valid_ = false;
}

// A missing word and an invalid index both give null, but only the invalid index logs, so a plain
// miss stays silent.
const LexiconProto::Entry* CombinedLexicon::FindEntry(
    const std::string& word_id) const {
  if (!word_id_index_valid_) {
    TAVO_ERROR("Word ID index is not valid. Must call MakeWordIdIndex.");
    return nullptr;
  }
  const auto found = word_id_index_.find(word_id);
  return found != word_id_index_.end() ? found->second : nullptr;
}

bool CombinedLexicon::Contains(const std::string& word_id) const {
  return FindEntry(word_id) != nullptr;
}

bool CombinedLexicon::ContainsPron(const std::string& word_id,
                                   const std::string& pron_id) const {
  const LexiconProto::Entry* entry = FindEntry(word_id);
  if (entry == nullptr) return false;
  for (const LexiconProto::Pronunciation& pron : entry->p()) {
    // Matches by substring, not equality: with ids "en-au" and "en-us.1", a pron_id of "au", "."
    // or even "" is found, while an entry with no pronunciations never matches.
    if (pron.id().find(pron_id) != std::string::npos) return true;
  }
  return false;
}

std::vector<std::string> CombinedLexicon::AllProns(
    const std::string& word_id) const {
  std::vector<std::string> prons;
  const LexiconProto::Entry* entry = FindEntry(word_id);
  if (entry == nullptr) return prons;
  for (const LexiconProto::Pronunciation& pron : entry->p()) {
    prons.push_back(pron.v());
  }
  return prons;
}

std::map<std::string, std::string> CombinedLexicon::AllPronsMap(
    const std::string& word_id) const {
  std::map<std::string, std::string> prons;
  const LexiconProto::Entry* entry = FindEntry(word_id);
  if (entry == nullptr) return prons;
  for (const LexiconProto::Pronunciation& pron : entry->p()) {
    // Once Load has accepted an entry its ids are unique, so nothing is overwritten here. Entries
    // added through Add are not checked, and a later pronunciation with the same id would win.
    prons[pron.id()] = pron.v();
  }
  return prons;
}

int CombinedLexicon::NumProns(const std::string& word_id) const {
  const LexiconProto::Entry* entry = FindEntry(word_id);
  return entry != nullptr ? entry->p_size() : 0;
}

std::string CombinedLexicon::Pron(const std::string& word_id,
                                  int variant) const {
  const LexiconProto::Entry* entry = FindEntry(word_id);
  if (entry == nullptr) return "";
  // Variants are zero-based positions in the entry's list: an entry with one pronunciation accepts
  // only 0, and both 1 and -1 log and give "".
  if (variant < 0 || variant >= entry->p_size()) {
    TAVO_ERROR("Variant '%d' requested for '%s': this only has %d variants",
               variant, word_id.c_str(), entry->p_size());
    return "";
  }
  return entry->p(variant).v();
}

std::string CombinedLexicon::PronMap(const std::string& word_id,
                                     const std::string& pron_id) const {
  const LexiconProto::Entry* entry = FindEntry(word_id);
  if (entry == nullptr) return "";
  for (const LexiconProto::Pronunciation& pron : entry->p()) {
    if (pron.id() == pron_id) return pron.v();
  }
  return "";
}

std::vector<std::string> CombinedLexicon::PronAsVector(
    const std::string& word_id, int variant) const {
  // An out-of-range variant or unknown word makes Pron return "", which the tests expect to split
  // into an empty vector.
  return string_utils::SplitString(Pron(word_id, variant), ' ');
}

std::vector<std::string> CombinedLexicon::AllSpellings(
    const std::string& word_id) const {
  std::vector<std::string> spellings;
  const LexiconProto::Entry* entry = FindEntry(word_id);
  if (entry == nullptr) return spellings;
  for (const LexiconProto::Spelling& spelling : entry->s()) {
    spellings.push_back(spelling.v());
  }
  return spellings;
}

std::map<std::string, std::string> CombinedLexicon::AllSpellingsMap(
    const std::string& word_id) const {
  std::map<std::string, std::string> spellings;
  const LexiconProto::Entry* entry = FindEntry(word_id);
  if (entry == nullptr) return spellings;
  for (const LexiconProto::Spelling& spelling : entry->s()) {
    spellings[spelling.id()] = spelling.v();
  }
  return spellings;
}

std::string CombinedLexicon::Spelling(const std::string& /*word_id*/,
                                      int /*variant*/) const {
  return "";
}

LexiconProto::Entry::Syntax CombinedLexicon::Syntax(
    const std::string& word_id) const {
  const LexiconProto::Entry* entry = FindEntry(word_id);
  return entry != nullptr ? entry->syn() : LexiconProto::Entry::UNSPECIFIED;
}

std::string CombinedLexicon::Comment(const std::string& word_id) const {
  const LexiconProto::Entry* entry = FindEntry(word_id);
  return entry != nullptr ? entry->c() : "";
}

std::vector<std::string> CombinedLexicon::WordIdsFromSpelling(
    const std::string& spelling) const {
  // Reads the spelling index directly, so it does not depend on the word-id index being valid. It
  // can still name ids that Filter has since removed.
  const auto found = spelling_index_.find(spelling);
  if (found == spelling_index_.end()) return {};
  std::vector<std::string> ids = found->second;
  // MakeSpellingIndex appends on every call, so an id can appear more than once in the stored
  // list. Sorting and deduplicating a copy keeps each id once, in sorted order rather than entry
  // order.
  UniqueVector(&ids);
  return ids;
}

std::vector<std::string> CombinedLexicon::AllWordIds() const {
  std::vector<std::string> ids;
  ids.reserve(lexicon_.w_size());
  for (const LexiconProto::Entry& entry : lexicon_.w())
    ids.push_back(entry.id());
  return ids;
}

std::vector<std::string> CombinedLexicon::AllSpellings() const {
  std::vector<std::string> spellings;
  for (const LexiconProto::Entry& entry : lexicon_.w()) {
    for (const LexiconProto::Spelling& spelling : entry.s()) {
      spellings.push_back(spelling.v());
    }
  }
  // A spelling shared by two entries would otherwise be listed twice.
  UniqueVector(&spellings);
  return spellings;
}

std::map<std::string, std::vector<std::string>>
CombinedLexicon::FindHomographs() const {
  std::map<std::string, std::vector<std::string>> homographs;
  for (const LexiconProto::Entry& entry : lexicon_.w()) {
    for (const LexiconProto::Spelling& spelling : entry.s()) {
      // A spelling shared by several entries is looked up once per occurrence, and the repeated
      // assignment stores the same sorted list each time. Spellings compare exactly, so "Bass" and
      // "bass" are separate keys.
      std::vector<std::string> ids = WordIdsFromSpelling(spelling.v());
      if (ids.size() > 1) homographs[spelling.v()] = std::move(ids);
    }
  }
  return homographs;
}

int CombinedLexicon::Size() const { return lexicon_.w_size(); }

bool CombinedLexicon::Load(FileResource* resource, bool /*flag*/) {
  std::string buffer;
  const int64_t length = resource->length();
  // The whole resource is read from its first byte, and a short read fails before any parsing.
  if (resource->ReadToString(&buffer, length) != length) {
    TAVO_ERROR("Failed to load file resource into buffer");
    return false;
  }
  // Protobuf parsing fails on malformed or truncated bytes and on required fields that are
  // missing.
  if (!lexicon_.ParseFromString(buffer)) {
    TAVO_ERROR("Error in reading lexicon \"%s\"", resource->filename().c_str());
    return false;
  }
  // Both indexes are built before the duplicate checks, so a rejected lexicon still keeps its
  // content and indexes, with pronunciations already respaced. With duplicate word ids, the
  // word-id index points at the last entry of that id, because later assignments overwrite earlier
  // ones.
  MakeSpellingIndex();
  MakeWordIdIndex();

  std::set<std::string> word_ids;
  for (const LexiconProto::Entry& entry : lexicon_.w()) {
    // Word ids must be unique across the lexicon, but pronunciation and spelling ids only within
    // their own entry, so two words may both use the pronunciation id "x".
    if (!word_ids.insert(entry.id()).second) {
      TAVO_ERROR("Duplicate wordid %s found", entry.id().c_str());
      return false;
    }
    std::set<std::string> pron_ids;
    for (const LexiconProto::Pronunciation& pron : entry.p()) {
      if (!pron_ids.insert(pron.id()).second) {
        TAVO_ERROR("Duplicate pronunciation id %s found in word %s",
                   pron.id().c_str(), entry.id().c_str());
        return false;
      }
    }
    std::set<std::string> spelling_ids;
    for (const LexiconProto::Spelling& spelling : entry.s()) {
      if (!spelling_ids.insert(spelling.id()).second) {
        TAVO_ERROR("Duplicate spelling id %s found in word %s",
                   spelling.id().c_str(), entry.id().c_str());
        return false;
      }
    }
  }
  return true;
}

bool CombinedLexicon::Save(FileResource* resource) const {
  // The header line comes first. Each entry is wrapped as "w { ... }" using the trailing space
  // that SingleLine leaves, so an entry that prints as 'id: "b" c: "" ' becomes the line 'w { id:
  // "b" c: "" }'.
  if (!WriteAll(resource, "header: \"CombinedLexicon\"\n")) return false;
  for (const LexiconProto::Entry& entry : lexicon_.w()) {
    if (!WriteAll(resource, "w { " + SingleLine(entry) + "}\n")) return false;
  }
  // The vowels travel with the text form too, so that a lexicon read back
  // from it keeps them.
  if (lexicon_.has_legal_vowels()) {
    LexiconProto vowels;
    vowels.set_legal_vowels(lexicon_.legal_vowels());
    std::string line = SingleLine(vowels);
    // Single-line printing of this one-field message leaves a trailing space; replacing it with a
    // newline makes the line end like the others.
    if (!line.empty() && line.back() == ' ') line.back() = '\n';
    if (!WriteAll(resource, line)) return false;
  }
  return true;
}

std::string CombinedLexicon::ToString(const std::string& word_id) const {
  const LexiconProto::Entry* entry = FindEntry(word_id);
  return entry != nullptr ? SingleLine(*entry) : "";
}

// Nothing is cleared first, and no method removes ids from this index. A second call therefore
// adds each id again, and entries removed by Filter or replaced by Add stay listed;
// WordIdsFromSpelling hides the repeats.
void CombinedLexicon::MakeSpellingIndex() {
  for (const LexiconProto::Entry& entry : lexicon_.w()) {
    for (const LexiconProto::Spelling& spelling : entry.s()) {
      spelling_index_[spelling.v()].push_back(entry.id());
    }
  }
}

// Rewrites each pronunciation by splitting and rejoining it on spaces before indexing; the tests
// show this turns "   x  y " into "x y". The stored pointers follow element positions in the
// repeated field, so after entries are swapped or removed the map could name the wrong entry;
// Filter and Add call this again for that reason.
void CombinedLexicon::MakeWordIdIndex() {
  word_id_index_.clear();
  for (LexiconProto::Entry& entry : *lexicon_.mutable_w()) {
    for (LexiconProto::Pronunciation& pron : *entry.mutable_p()) {
      pron.set_v(string_utils::UnSplitString(
          string_utils::SplitString(pron.v(), ' ')));
    }
    word_id_index_[entry.id()] = &entry;
  }
  word_id_index_valid_ = true;
}

void CombinedLexicon::Filter(const std::string& variant,
                             std::set<std::string>* /*removed*/) {
  int removed_prons = 0;
  for (LexiconProto::Entry& entry : *lexicon_.mutable_w()) {
    auto* prons = entry.mutable_p();
    int j = 0;
    // j advances only past kept pronunciations: a dropped one is replaced by the last, which is
    // checked next at the same j. For ids en.A, fr.B, en.C, en.D and variant "en", fr.B is dropped
    // and en.D moves into its slot, giving a, d, c, so order is not preserved.
    while (j < prons->size()) {
      // This is a substring match, so "en" also keeps "xen", and an empty variant keeps every
      // pronunciation.
      if (prons->Get(j).id().find(variant) != std::string::npos) {
        ++j;
        continue;
      }
      // The last pronunciation takes the dropped one's place.
      prons->SwapElements(j, prons->size() - 1);
      prons->RemoveLast();
      ++removed_prons;
    }
  }
  // Entries are compacted only after some pronunciation was dropped, so an entry that had none to
  // begin with survives a call that removed nothing.
  if (removed_prons > 0) {
    auto* entries = lexicon_.mutable_w();
    const int before = entries->size();
    int kept = 0;
    // Moves each entry that still has a pronunciation down to position kept, preserving their
    // order, so the emptied entries gather at the tail.
    for (int i = 0; i < entries->size(); ++i) {
      if (entries->Get(i).p_size() == 0) continue;
      if (kept != i) entries->SwapElements(kept, i);
      ++kept;
    }
    const int removed_words = before - kept;
    // The index is rebuilt only when entries moved. When every entry was kept, kept equals i
    // throughout, nothing was swapped, and the old pointers still name the right entries.
    if (removed_words > 0) {
      entries->DeleteSubrange(kept, removed_words);
      MakeWordIdIndex();
    }
    TAVO_INFO("Filtered out %d foreign pronunciations", removed_prons);
    TAVO_INFO("Filtered out %d words (%d remaining)", removed_words, kept);
  }
  // This warning is checked on every call, even when nothing was removed this time.
  if (lexicon_.w_size() == 0) {
    TAVO_WARN(
        "All entries have been filtered out. Wrong variant code "
        "(\"%s\") specified?",
        variant.c_str());
  }
}

bool CombinedLexicon::Add(const LexiconProto::Entry& entry) {
  // Contains needs a valid word-id index; when the index is not valid it answers false, and the
  // entry is appended without replacing anything.
  if (Contains(entry.id())) {
    auto* entries = lexicon_.mutable_w();
    int found = -1;
    for (int i = 0; i < entries->size(); ++i) {
      if (entries->Get(i).id() == entry.id()) {
        found = i;
        break;
      }
    }
    if (found >= 0) {
      // The replaced entry is swapped to the end and dropped, so the former last entry takes its
      // position. The index is marked invalid because its pointers no longer match the positions.
      entries->SwapElements(found, entries->size() - 1);
      entries->RemoveLast();
      word_id_index_valid_ = false;
    } else {
      TAVO_ERROR("Failed to find word ID \"%s\"", entry.id().c_str());
    }
  }
  *lexicon_.add_w() = entry;
  // The copy always goes to the end, and this call then respaces its pronunciations and indexes
  // it. The spelling index is not updated, so the new spellings are found only after
  // MakeSpellingIndex.
  MakeWordIdIndex();
  return true;
}

}  // namespace tavo
}  // namespace speech
