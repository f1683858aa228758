/*
 * Builds the syllable and segment items of each word from a pronunciation string. The string comes
 * from the word's own "pron", or is looked up by the word's "variant" in the request lexicon or
 * else the voice lexicon. FillPronFromLexicon splits the string into blank-separated tokens and
 * opens a new syllable at each ".". It moves a stress name from the phone token onto the syllable,
 * then copies the word's voicing, emphasis and duration settings to every segment. WordSegmentRun
 * finds a word's first and last segment across its syllables, and the navigation code uses it to
 * spread word features down to the unit items.
 */
#include "speech/tavo/engine/synthesizer/linguistic_builder.h"

#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/ling_arch/feature_values.h"

namespace speech {
namespace tavo {
namespace {

// The string under `key`, or null when there is none; a value of another
// kind is logged and treated as absent.
const std::string* OptionalString(const TreeMap& map, const std::string& key) {
  // The key is checked first, so `map[key]` is only read for a key the map holds.
  if (!map.contains(key)) return nullptr;
  const Val* value = map[key];
  // A present value of another type, such as a number, is logged and then handled like a missing
  // one.
  if (value->type != Val::STRING) {
    TAVO_ERROR("Feature '%s' is not a string", key.c_str());
    return nullptr;
  }
  return value->sval;
}

// The emphasis type of a word ("emphtype" in "emph" in "prosmod"), or null.
const std::string* EmphasisType(const TreeMap& word) {
  // Each level of the nested path "prosmod" > "emph" > "emphtype" may be missing, and any gap
  // gives null.
  const TreeMap* prosmod = feature_values::FindMap(word, "prosmod");
  if (prosmod == nullptr) return nullptr;
  const TreeMap* emph = feature_values::FindMap(*prosmod, "emph");
  if (emph == nullptr) return nullptr;
  return OptionalString(*emph, "emphtype");
}

// Makes a new syllable the word's last daughter.
LinguisticItem* AppendSyllable(LinguisticUtterance* utt, LinguisticItem* word) {
  // The syllable is appended to the utterance's syllable stream and linked as the word's newest
  // last daughter, so repeated calls keep the syllables in order.
  LinguisticItem* syllable = utt->syllables().Append();
  word->last_daughter(syllable);
  return syllable;
}

}  // namespace

LinguisticBuilder::LinguisticBuilder(const TreeMap* params,
                                     const Lexicon* lexicon,
                                     Lexicon* request_lexicon,
                                     const LinguisticAttributes* attributes)
    : params_(params),
      lexicon_(lexicon),
      request_lexicon_(request_lexicon),
      attributes_(attributes) {}

const LinguisticAttributes* LinguisticBuilder::cf() const {
  // The pointer is returned only after the fatal check, so callers never see a null pointer from
  // here.
  if (attributes_ == nullptr) TAVO_FATAL("Linguistic attributes are NULL");
  return attributes_;
}

bool LinguisticBuilder::FillPronFromLexicon(LinguisticUtterance* utt,
                                            LinguisticItem* word) const {
  std::string word_id;
  // A word without a string "name" fails before anything is appended.
  if (!feature_values::GetString(*word, "name", &word_id)) return false;
  std::string pron_id;
  std::vector<std::string> tokens;

  // Both values are read up front, but "pron" takes precedence, so a word carrying both never
  // reaches a lexicon.
  const std::string* pron = OptionalString(*word, "pron");
  const std::string* variant = OptionalString(*word, "variant");
  if (pron != nullptr) {
    tokens = string_utils::SplitString(*pron, ' ');
  } else if (utt->features().contains("tarsel_prons")) {
    // The front end gave every pronunciation; a word without one has none.
  } else if (variant != nullptr) {
    if (lexicon_ == nullptr) {
      TAVO_ERROR("No voice lexicon to look up \"%s\" in", word_id.c_str());
      return false;
    }
    pron_id = *variant;
    // Entries in a combined lexicon carry a language prefix. With language "en-GB", variant "x"
    // becomes "en-GB.x", while "en-GB.x" is left as it is. The search looks anywhere in the
    // variant, so "my.en-GB.x" is also left unchanged.
    if (lexicon_->type_ == Lexicon::kCombined) {
      std::string language;
      if (params_ == nullptr ||
          !feature_values::GetString(*params_, "language", &language)) {
        // A missing params map or "language" fails the word without a message from this function.
        return false;
      }
      const std::string prefix = language + ".";
      if (variant->find(prefix) == std::string::npos)
        pron_id = prefix + pron_id;
    }
    // The request's own lexicon wins for every word it holds.
    const Lexicon* source =
        request_lexicon_ != nullptr && request_lexicon_->Contains(word_id)
            ? request_lexicon_
            : lexicon_;
    // An empty answer from PronMap leaves `tokens` empty, and the check below reports it.
    tokens = string_utils::SplitString(source->PronMap(word_id, pron_id), ' ');
  } else {
    TAVO_ERROR("Wordid \"%s\" does not have a variant set!", word_id.c_str());
    return false;
  }
  // This check catches a blank "pron", a word with no "pron" when "tarsel_prons" is set, and a
  // lexicon miss. In the first two cases `pron_id` is still empty, so the message shows variant
  // "".
  if (tokens.empty()) {
    TAVO_ERROR("Didn't find wordid \"%s\" variant \"%s\" in lexicon ",
               word_id.c_str(), pron_id.c_str());
    return false;
  }

  // Word-level settings for the segments: an emphasis type overrides the
  // word's own voicing.
  std::string voicing;
  if (const std::string* value = OptionalString(*word, "voicing_type")) {
    voicing = *value;
  }
  // This runs after "voicing_type", so an emphasis type replaces the word's own voicing.
  if (const std::string* value = EmphasisType(*word)) voicing = *value;
  std::string duration;
  if (const std::string* value = OptionalString(*word, "duration_factor")) {
    duration = *value;
  }

  const BidirectionalMap<short>& stress_names =
      cf()->attribute(LinguisticAttributes::kStress);
  // Every failure return sits above this line, so a false result never leaves items behind. The
  // first syllable exists even before any token is read.
  LinguisticItem* syllable = AppendSyllable(utt, word);
  LinguisticItem* first_segment = nullptr;
  bool stress_emphasis = false;
  bool emphasis_point = false;
  // `tokens` is not empty here, so the subtraction cannot wrap around.
  const size_t last = tokens.size() - 1;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    // A leading "." leaves the first syllable empty. For example, ". p a1" gives an empty syllable
    // and then "[1]p-a".
    if (token == ".") {
      syllable = AppendSyllable(utt, word);
      continue;
    }
    LinguisticItem* segment = utt->segments().Append();
    syllable->last_daughter(segment);
    if (first_segment == nullptr) first_segment = segment;

    std::string phone = token;
    if (token == "sil") {
      syllable->set("stress", "sil");
    } else {
      // Every stress name found applies, so the last in index order decides.
      for (short s = 0; s < stress_names.size(); ++s) {
        const std::string& name = stress_names.get_name(s);
        // An empty name would match at position 0 of every token, so it is skipped.
        if (name.empty()) continue;
        const size_t at = token.find(name);
        if (at == std::string::npos) continue;
        // The stress is set on the syllable, so a later stressed token in the same syllable
        // overwrites it.
        syllable->set("stress", name);
        phone = token.substr(0, at);
      }
    }
    segment->set("name", phone);
    if (!voicing.empty()) segment->set("voicing_type", voicing);
    if (voicing == "stress") {
      // `i` counts "." tokens too. A word that starts or ends with "." therefore gets no
      // "start_word" or "end_word" on any segment.
      if (i == 0) segment->set_val("start_word", new Val(true));
      if (i == last) segment->set_val("end_word", new Val(true));
      // A segment counts as a vowel when a stress name was cut from its token. "sil" keeps its
      // whole token, so it is never a vowel.
      const bool vowel = phone != token;
      segment->set_val("vowel", new Val(vowel));
      std::string stress;
      // The syllable's stress so far comes from this token or an earlier one in the same syllable.
      if (vowel && syllable->contains("stress") &&
          feature_values::GetString(*syllable, "stress", &stress) &&
          stress == "1") {
        segment->set_val("emphasis_point", new Val(true));
        emphasis_point = true;
      }
      stress_emphasis = true;
    }
    if (!duration.empty()) segment->set("duration_factor", duration);
  }

  // Without a primary-stressed vowel every vowel of the word is emphasised.
  if (stress_emphasis && !emphasis_point) {
    // The walk follows next() through the segment stream, starting at this word's first segment.
    for (LinguisticItem* segment = first_segment; segment != nullptr;
         segment = segment->next()) {
      if (segment->flag("vowel")) {
        segment->set_val("emphasis_point", new Val(true));
      }
    }
  }
  return true;
}

bool WordSegmentRun(const LinguisticItem& word, LinguisticItem** first,
                    LinguisticItem** last) {
  *first = nullptr;
  *last = nullptr;
  // Stopping at the word's last daughter keeps the walk from running into the next word's
  // syllables.
  const LinguisticItem* end = word.last_daughter();
  for (const LinguisticItem* syllable = word.first_daughter();
       syllable != nullptr; syllable = syllable->next()) {
    if (syllable->first_daughter() != nullptr) {
      // `first` comes from the first syllable that has segments, and `last` from the final one
      // that does.
      if (*first == nullptr) *first = syllable->first_daughter();
      *last = syllable->last_daughter();
    }
    if (syllable == end) break;
  }
  return *first != nullptr && *last != nullptr;
}

}  // namespace tavo
}  // namespace speech
