/*
 * Replaces each homograph placeholder by one candidate word id, trying rule stages in a fixed
 * order and keeping the first that picks. The stages are proper-name neighbours, the adjacent
 * words, the semiotic class of the nearest word across "." or ":", and finally a per-spelling
 * default. Setup requires the default table and the two proper-name sets under
 * "text_norm.homographs" and loads four optional rule tables, which may stay null. With a combined
 * lexicon it also warns where the defaults and the lexicon disagree. Rule tables are read through
 * TopLevel, so keys are matched whole; default keys are spellings with each apostrophe written as
 * "_apos_".
 */
#include "speech/tavo/engine/text_normalizer/resolve_homographs/resolve_homographs_default.h"

#include <algorithm>
#include <map>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/typed_params.h"
#include "speech/tavo/engine/text_normalizer/core/module_inputs.h"
#include "speech/tavo/engine/text_normalizer/resolve_homographs/homograph_placeholder.h"

namespace speech {
namespace tavo {
namespace {

// A pointer to prev or next, so FindWordToken and the semiotic-class rules can walk either way
// with one body.
typedef LinguisticItem* (LinguisticItem::*Step)() const;

const char kApostrophe[] = "'";
const char kApostropheKey[] = "_apos_";

std::string ReplaceAll(std::string text, const std::string& from,
                       const std::string& to) {
  // Searching again from at + to.size() skips the inserted text. For example, "l'a" becomes
  // "l_apos_a" and the search resumes after the insert, so a replacement that contains `from` is
  // never rescanned.
  for (size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string SpellingToKey(const std::string& spelling) {
  // The default table stores spellings in this form; KeyToSpelling maps a key back for the lexicon
  // checks.
  return ReplaceAll(spelling, kApostrophe, kApostropheKey);
}

std::string KeyToSpelling(const std::string& key) {
  return ReplaceAll(key, kApostropheKey, kApostrophe);
}

// The value stored under the top-level `key` of `map` (which may hold '.'
// or anything else a spelling holds) when it is of kind `type`.
const Val* TopLevel(const TreeMap& map, const std::string& key, int32_t type) {
  // The table is read directly rather than by dotted path, so a key holding '.' stays whole. A
  // missing table, a missing key, a null value or another kind each give null.
  const TreeMap::Table* table = map.table();
  if (table == nullptr) return nullptr;
  const auto found = table->find(key);
  if (found == table->end() || found->second == nullptr ||
      found->second->type != type) {
    return nullptr;
  }
  return found->second;
}

const std::string* StringFeature(const LinguisticItem& item,
                                 const std::string& key) {
  // The item is passed where a TreeMap is expected, so its features are looked up as whole
  // top-level keys.
  const Val* value = TopLevel(item, key, Val::STRING);
  return value == nullptr ? nullptr : value->sval;
}

// The list of strings stored under `key` of a rule table, or null.
const std::vector<std::string>* RuleList(const TreeMap* table,
                                         const std::string& key) {
  // A null table stands for an optional rule block that is not configured, so none of its rules
  // can match.
  if (table == nullptr) return nullptr;
  const Val* list = TopLevel(*table, key, Val::STRING_LIST);
  return list == nullptr ? nullptr : list->svval;
}

// The nearest word from `word` in the direction of `step`, passing over
// punctuation whose token is "." or ":"; null where other punctuation or a
// phrase break intervenes, or at the end of the stream.
const LinguisticItem* FindWordToken(const LinguisticItem* word, Step step) {
  for (const LinguisticItem* next = (word->*step)(); next != nullptr;
       next = (next->*step)()) {
    const std::string* type = StringFeature(*next, "type");
    const LinguisticItem* token = next->parent();
    // An item without a string "type", any item that is not PUNCT, or punctuation without a parent
    // token counts as the word found.
    if (type == nullptr || *type != "PUNCT" || token == nullptr) return next;
    // The phrase break is checked before the token text, so even a "." token carrying it stops the
    // search.
    if (token->flag("phrase_break")) return nullptr;
    const std::string* text = StringFeature(*token, "name");
    if (text == nullptr || (*text != "." && *text != ":")) return nullptr;
  }
  return nullptr;
}

bool SingleNeighbouringSemclass(const LinguisticItem* word,
                                const std::string& word_id,
                                const TreeMap* table, Step step) {
  // Each row maps a candidate word id to the semiotic classes that select it; a missing row means
  // no match.
  const std::vector<std::string>* classes = RuleList(table, word_id);
  if (classes == nullptr) return false;
  const LinguisticItem* neighbour = FindWordToken(word, step);
  if (neighbour == nullptr) return false;
  const std::string* semclass = StringFeature(*neighbour, "semiotic_class");
  // Example: a row mapping candidate a to { "c1" "c2" } picks a when the nearest word in the
  // step's direction has semiotic_class "c2".
  return semclass != nullptr && std::find(classes->begin(), classes->end(),
                                          *semclass) != classes->end();
}

// The optional rule table at `key` of the block; null when missing (or,
// after an error, of another kind).
const TreeMap* OptionalTable(const TreeMap& block, const std::string& key) {
  if (!block.dot_contains(key)) return nullptr;
  return typed_params::Map(block, key);
}

}  // namespace

bool ResolveHomographsDefault::Setup() {
  const struct {
    const char* path;
    const char* message;
  } kRequired[] = {
      {"text_norm.homographs.default",
       "Textnorm params missing homograph defaults definitions"},
      {"text_norm.homographs.follow_proper",
       "Textnorm params does not contain definitions of follow_propervariants "
       "textnorm.homographs.follow_proper = { \"saint\", \"...\" }"},
      {"text_norm.homographs.before_proper",
       "Textnorm params does not contain definitions of before_propervariants "
       "textnorm.homographs.before_proper = { \"street\", \"...\" }"},
  };
  // Only presence is checked here, in the listed order, so the first missing path gives its own
  // message. Kinds are checked below.
  for (const auto& required : kRequired) {
    if (params_ == nullptr || !params_->dot_contains(required.path)) {
      TAVO_ERROR("%s", required.message);
      return false;
    }
  }
  const TreeMap* block = typed_params::Map(*params_, "text_norm.homographs");
  if (block == nullptr) return false;
  default_ = typed_params::Map(*block, "default");
  // The default block must be a map, and follow_proper and before_proper must be string sets. Any
  // other kind gives one shared error.
  if (default_ == nullptr ||
      !ReadStringSet(*block, "follow_proper", &follow_proper_) ||
      !ReadStringSet(*block, "before_proper", &before_proper_)) {
    TAVO_ERROR("Textnorm params hold homograph rules of the wrong kind");
    return false;
  }
  // These four tables stay null when absent, which makes their stages match nothing.
  before_word_ = OptionalTable(*block, "before_word");
  follow_word_ = OptionalTable(*block, "follow_word");
  before_semclass_ = OptionalTable(*block, "before_semclass");
  follow_semclass_ = OptionalTable(*block, "follow_semclass");
  // The cross-check runs only for a combined lexicon and only logs warnings, so Setup still
  // succeeds.
  if (lexicon_ != nullptr && lexicon_->type_ == Lexicon::kCombined) {
    CheckDefaultsAgainstLexicon();
  }
  return true;
}

// Runs three warning passes. The first finds lexicon homographs lacking a default key. The second
// finds default keys whose spelling is not a lexicon homograph. The third finds defaults whose
// word id the lexicon does not give for that spelling.
void ResolveHomographsDefault::CheckDefaultsAgainstLexicon() const {
  const std::map<std::string, std::vector<std::string>> homographs =
      lexicon_->FindHomographs();
  for (const auto& homograph : homographs) {
    // Lexicon spellings are turned into key form before the lookup, so a spelling holding "'" is
    // looked up with "_apos_".
    if (default_->table()->count(SpellingToKey(homograph.first)) == 0) {
      TAVO_WARN(
          "Homograph [%s] found in lexicon which has no default rule in "
          "text norm",
          homograph.first.c_str());
    }
  }
  // Sorted keys give both key-based passes a fixed warning order.
  const std::vector<std::string> keys = typed_params::SortedKeys(*default_);
  for (const std::string& key : keys) {
    if (homographs.count(KeyToSpelling(key)) == 0) {
      TAVO_WARN(
          "Default text norm rule found [%s], but this is not a "
          "homograph in the lexicon",
          key.c_str());
    }
  }
  for (const std::string& key : keys) {
    const std::string spelling = KeyToSpelling(key);
    const Val* value = TopLevel(*default_, key, Val::STRING);
    // A value that is not a string is checked as an empty word id.
    const std::string word_id = value == nullptr ? std::string() : *value->sval;
    const std::vector<std::string> ids =
        lexicon_->WordIdsFromSpelling(spelling);
    if (ids.empty()) {
      TAVO_WARN(
          "Default homograph list contains a spelling [%s] for which "
          "there is no lexicon match",
          spelling.c_str());
    }
    // A spelling with no lexicon ids also gets this warning, since the search in an empty list
    // fails.
    if (std::find(ids.begin(), ids.end(), word_id) == ids.end()) {
      TAVO_WARN(
          "Default homograph for spelling [%s] contains a wordid [%s] "
          "which does not have this as a spelling",
          spelling.c_str(), word_id.c_str());
    }
  }
}

bool ResolveHomographsDefault::WordInVector(
    const std::vector<std::string>& list, const LinguisticItem& word) const {
  const std::string* text = StringFeature(word, "spelling");
  // The spelling is used when it is a string. "name" is the fallback only when "spelling" is
  // absent, so a spelling of another kind never matches.
  if (text == nullptr && !word.contains("spelling")) {
    text = StringFeature(word, "name");
  }
  return text != nullptr &&
         std::find(list.begin(), list.end(), *text) != list.end();
}

bool ResolveHomographsDefault::Run(SynthesisOutput* output) const {
  if (output == nullptr || output->utterance_ == nullptr) return true;
  for (LinguisticItem* word = output->utterance_->words().head();
       word != nullptr; word = word->next()) {
    if (!IsHomographPlaceholder(*word)) continue;
    const std::vector<std::string>* list = HomographCandidates(*word);
    if (list == nullptr) continue;
    // `chosen` points either into this local copy or into by_default, and both live until the name
    // is set below.
    const std::vector<std::string> candidates = *list;
    const std::string* chosen = nullptr;

    // Proper names: a missing neighbour on one side counts as a proper name
    // on the other.
    const LinguisticItem* before = FindWordToken(word, &LinguisticItem::prev);
    const LinguisticItem* after = FindWordToken(word, &LinguisticItem::next);
    // Example: a placeholder at the end of its phrase has no `after`, so it counts as following a
    // proper name whatever comes before it.
    const bool follows_proper =
        (before != nullptr && before->contains("proper")) || after == nullptr;
    const bool precedes_proper =
        (after != nullptr && after->contains("proper")) || before == nullptr;
    // Candidates are tried in stored order, and the first found in either proper set wins. Both
    // sets are tested together for each candidate.
    for (const std::string& candidate : candidates) {
      if ((follows_proper && follow_proper_.count(candidate) != 0) ||
          (precedes_proper && before_proper_.count(candidate) != 0)) {
        chosen = &candidate;
        break;
      }
    }

    // The adjacent words, punctuation included.
    for (size_t i = 0; chosen == nullptr && i < candidates.size(); ++i) {
      // The before_word row of a candidate lists words that may follow the placeholder, and the
      // follow_word row lists words that may precede it. Each is compared through WordInVector
      // against the raw next or previous item.
      const std::vector<std::string>* next_words =
          RuleList(before_word_, candidates[i]);
      const std::vector<std::string>* previous_words =
          RuleList(follow_word_, candidates[i]);
      if ((next_words != nullptr && word->next() != nullptr &&
           WordInVector(*next_words, *word->next())) ||
          (previous_words != nullptr && word->prev() != nullptr &&
           WordInVector(*previous_words, *word->prev()))) {
        chosen = &candidates[i];
      }
    }

    for (size_t i = 0; chosen == nullptr && i < candidates.size(); ++i) {
      // This stage looks past "." and ":" through FindWordToken, unlike the adjacent-word stage.
      if (SingleNeighbouringSemclass(word, candidates[i], before_semclass_,
                                     &LinguisticItem::next) ||
          SingleNeighbouringSemclass(word, candidates[i], follow_semclass_,
                                     &LinguisticItem::prev)) {
        chosen = &candidates[i];
      }
    }

    std::string by_default;
    if (chosen == nullptr) {
      const std::string* spelling = StringFeature(*word, "spelling");
      if (spelling == nullptr) {
        Logger::Error("word does not contain spelling field  %s",
                      word->ToString().c_str());
        // Without a string spelling, the whole Run stops with false and leaves later placeholders
        // in the stream unresolved.
        return false;
      }
      const std::string key = SpellingToKey(*spelling);
      const Val* value =
          default_ == nullptr ? nullptr : TopLevel(*default_, key, Val::STRING);
      if (value != nullptr) {
        // The default value is taken as it is, even when it is not among the candidates. An empty
        // candidate list still reaches this table.
        by_default = *value->sval;
        chosen = &by_default;
      } else {
        Logger::Warn(
            "Textnorm params does not contain default homographs "
            "for %s",
            key.c_str());
        // With neither a default nor any candidates, the word keeps the name "HOM".
        if (!candidates.empty()) chosen = &candidates.front();
      }
    }
    if (chosen != nullptr) word->set("name", *chosen);
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
