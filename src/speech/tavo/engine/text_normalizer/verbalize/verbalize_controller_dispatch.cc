// The verbalize controller's request step: tokens to words, alternatives,
// phrases and the final lexicon check.

#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/cancellation.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/common/core/typed_params.h"
#include "speech/tavo/engine/common/i18n/utf8_util.h"
#include "speech/tavo/engine/text_normalizer/classify_tokens/token_features.h"
#include "speech/tavo/engine/text_normalizer/verbalize/verbalize_controller.h"

namespace speech {
namespace tavo {
namespace {

// Both the word id of a pause and the name of the phrase item over a pause token.
const char kPause[] = "sil";

// The position of `item` in its stream, counted from 0.
int PositionOf(const LinguisticItem* item) {
  // Walks back to the stream's head, so each call costs the item's position; it works for tokens
  // and words alike.
  int position = 0;
  for (const LinguisticItem* i = item->prev(); i != nullptr; i = i->prev()) {
    ++position;
  }
  return position;
}

// A pause token: exactly one daughter, a "sil" word.
bool IsPauseToken(const LinguisticItem& token) {
  // A PUNCT token that got no pause word is not a pause, so it stays inside the surrounding
  // phrase.
  const LinguisticItem* word = token.first_daughter();
  return word != nullptr && word == token.last_daughter() &&
         token_features::String(*word, "name") == kPause;
}

void SetProper(LinguisticItem* word) {
  if (word != nullptr) word->set_val("proper", new Val(true));
}

// Gives the first of the token's words (or of the next token with words) a
// nested "alternative" map whose "span" counts the words it covers.
void MarkAlternative(LinguisticItem* token) {
  // Key, span and dsp must all be present and of their kinds, or the token is skipped with a
  // warning, as for a map without "span".
  const TreeMap* alternative = typed_params::Map(*token, "alternative");
  int64_t key = 0;
  int64_t span = 0;
  bool dsp = false;
  if (alternative == nullptr || !typed_params::Int(*alternative, "key", &key) ||
      !typed_params::Int(*alternative, "span", &span) ||
      !typed_params::Bool(*alternative, "dsp", &dsp)) {
    TAVO_WARN("Alternative of token %s without key, span or dsp skipped",
              token_features::String(*token, "name").c_str());
    return;
  }
  // A token without words borrows the first word of the next token that has some; no such token
  // leaves nothing to mark.
  LinguisticItem* first = nullptr;
  for (LinguisticItem* t = token; t != nullptr && first == nullptr;
       t = t->next()) {
    first = t->first_daughter();
  }
  if (first == nullptr) return;
  // The alternative covers `span` tokens from this one.
  const int64_t end = PositionOf(token) + span - 1;
  // A span reaching before the stream's head stops here, e.g. span -3 at position 1 gives end -3.
  if (end < 0) return;
  LinguisticItem* end_token = token->stream()->head();
  // Walks `end` steps from the head; a span past the last token, e.g. position 3 with span 5 in a
  // six-token stream, runs out and leaves end_token null.
  for (int64_t i = 0; i < end && end_token != nullptr; ++i) {
    end_token = end_token->next();
  }
  if (end_token == nullptr) return;
  LinguisticItem* last = nullptr;
  for (LinguisticItem* t = end_token; t != nullptr && last == nullptr;
       t = t->prev()) {
    last = t->last_daughter();
  }
  // A token without words finds its first word after its last one (or a
  // negative span ends before it): no word is covered, nothing to mark.
  if (last == nullptr || PositionOf(last) < PositionOf(first)) return;
  TreeMap* marked = first->add("alternative");
  if (marked == nullptr) return;
  marked->set_val("key", new Val(key));
  marked->set_val("dsp", new Val(dsp));
  // The stored span counts words, not tokens: two tokens holding two words and one word give 3.
  marked->set_val("span", new Val(static_cast<int64_t>(PositionOf(last) -
                                                       PositionOf(first) + 1)));
}

LinguisticItem* AppendPhrase(LinguisticUtterance* utterance, const char* name,
                             LinguisticItem* first, LinguisticItem* last) {
  LinguisticItem* phrase = utterance->phrases().Append();
  phrase->set("name", name);
  phrase->first_daughter(first);
  phrase->last_daughter(last);
  return phrase;
}

// A "phrase" item over each run of tokens between pause tokens, a "sil"
// item over each pause token.
void BuildPhrases(LinguisticUtterance* utterance) {
  // Each pause token closes the phrase of the tokens before it and gets its own "sil" item; the
  // `token != start` test keeps adjacent pauses, or a pause first in the stream, from making an
  // empty phrase. Tokens "Hello , world ." give phrase, sil, phrase, sil.
  LinguisticItem* start = utterance->tokens().head();
  for (LinguisticItem* token = start; token != nullptr; token = token->next()) {
    if (!IsPauseToken(*token)) continue;
    if (token != start) AppendPhrase(utterance, "phrase", start, token->prev());
    AppendPhrase(utterance, kPause, token, token);
    start = token->next();
  }
  // Tokens after the last pause (or an utterance without any) form a
  // phrase of their own.
  if (start != nullptr) {
    AppendPhrase(utterance, "phrase", start, utterance->tokens().tail());
  }
}

}  // namespace

LinguisticItem* VerbalizeController::AddWords(
    LinguisticUtterance* utterance, LinguisticItem* token,
    const std::string& word_string) const {
  // Stays null when SplitString yields no id, as for an empty or all-space string.
  LinguisticItem* word = nullptr;
  const std::string type = token_features::String(*token, "type");
  // Split at spaces with empty pieces dropped, as the tests show for "  hello   world  "; each
  // word joins the end of the utterance's word stream.
  for (const std::string& id : string_utils::SplitString(word_string, ' ')) {
    word = utterance->words().Append();
    // Each new word becomes the token's last daughter, so after the loop the token spans every
    // word it has been given.
    token->last_daughter(word);
    word->set("name", id);
    word->set("type", type);
  }
  return word;
}

bool VerbalizeController::IsProper(const LinguisticItem& token) const {
  // The first token of its stream is never proper, whatever its name.
  if (token.prev() == nullptr) return false;
  const std::string name = token_features::String(token, "name");
  // Compares bytes with ASCII A-Z only: "Paris" and "A" pass; "USA", "McDonald" and a name
  // starting with a non-ASCII byte do not.
  if (name.empty() || name[0] < 'A' || name[0] > 'Z') return false;
  for (size_t i = 1; i < name.size(); ++i) {
    if (name[i] >= 'A' && name[i] <= 'Z') return false;
  }
  return true;
}

void VerbalizeController::VerbalizeRange(LinguisticUtterance* /*utterance*/,
                                         LinguisticItem* token) const {
  TAVO_ERROR("Can't yet verbalise tokens %s of type range\n",
             token_features::String(*token, "name").c_str());
}

void VerbalizeController::VerbalizeVerbatim(LinguisticUtterance* utterance,
                                            LinguisticItem* token) const {
  const std::string* text = token->dot_contains("parse.verbatim")
                                ? typed_params::String(*token, "parse.verbatim")
                                : nullptr;
  if (text == nullptr) {
    TAVO_ERROR("No verbatim text for token %s",
               token_features::String(*token, "name").c_str());
    return;
  }
  // Spells each UTF-8 character through verbatim_map_ and skips one without a rule after a
  // warning. With & mapped to "and" and x to "xyz", "&x?" gives "and" and "xyz" and a warning for
  // "?"; these ids are only checked at the end of Run.
  for (const std::string& c : Utf8UnicodeConverter::Utf8StringToVector(*text)) {
    const auto it = verbatim_map_.find(c);
    if (it == verbatim_map_.end()) {
      TAVO_WARN("Failed to find verbatim rule for character %s", c.c_str());
    } else {
      AddWords(utterance, token, it->second);
    }
  }
}

bool VerbalizeController::Run(SynthesisOutput* output) const {
  if (output == nullptr || output->utterance_ == nullptr) return true;
  LinguisticUtterance* utterance = output->utterance_;
  LinguisticStream& words = utterance->words();
  const CombinedLexicon& request_lexicon = output->request_lexicon_;
  for (LinguisticItem* token = utterance->tokens().head(); token != nullptr;
       token = token->next()) {
    // Checked once per token; a cancelled run returns false and keeps the words made so far,
    // without phrases.
    if (SynthesisCancelled()) return false;
    const std::string type = token_features::String(*token, "type");
    const std::string name = token_features::String(*token, "name");
    // A punctuation token pauses when no word exists yet; when the last word is no pause and the
    // mark breaks phrases or ends the utterance; when a phrase_punct_spaced_ mark stands between
    // spaces mid-utterance; or when it ends an utterance of one word. Two final "!" thus both
    // pause.
    if (type == "PUNCT") {
      const LinguisticItem* last = words.tail();
      bool pause = false;
      if (last == nullptr) {
        pause = true;
      } else if (token_features::String(*last, "name") != kPause &&
                 (phrase_punct_.count(name) > 0 || token->next() == nullptr)) {
        pause = true;
      } else if (token->prev() != nullptr &&
                 token->prev()->flag("next_space") &&
                 token->next() != nullptr && token->flag("next_space") &&
                 phrase_punct_spaced_.count(name) > 0) {
        pause = true;
      } else if (words.head() == last && token->next() == nullptr) {
        pause = true;
      }
      if (pause) AddWords(utterance, token, kPause);
    } else if (type == "NAW") {
      // Tokens without a string "status", or with status "skip", get no words.
      const Val* status =
          typed_params::FindQuiet(*token, "status", Val::STRING);
      if (status != nullptr && *status->sval != "skip") {
        // The tail before Dispatch marks where this token's words start, so only they get its
        // class; an empty stream starts from the head.
        LinguisticItem* before = words.tail();
        const std::string semiotic_class =
            token_features::String(*token, "semiotic_class");
        Dispatch(utterance, token, semiotic_class);
        for (LinguisticItem* word = before == nullptr ? words.head()
                                                      : before->next();
             word != nullptr; word = word->next()) {
          word->set("semiotic_class", semiotic_class);
        }
      }
    } else if (type == "HOM") {
      // One placeholder word "HOM" carries the spelling and candidate ids: the token's
      // "homographs" list, else the lowered name's ids from the request lexicon, then the voice
      // lexicon. The placeholder passes the final check by its name.
      LinguisticItem* word = AddWords(utterance, token, "HOM");
      word->set("spelling", token_features::String(*token, "spelling"));
      const Val* homographs =
          typed_params::FindQuiet(*token, "homographs", Val::STRING_LIST);
      std::vector<std::string> ids;
      if (homographs != nullptr) {
        ids = *homographs->svval;
      } else {
        const std::string lowered = case_converter_.ToLower(name);
        ids = request_lexicon.WordIdsFromSpelling(lowered);
        if (ids.empty() && lexicon_ != nullptr) {
          ids = lexicon_->WordIdsFromSpelling(lowered);
        }
      }
      word->set_val("homographs", new Val(ids));
      if (IsProper(*token)) SetProper(word);
    } else if (type == "WORD") {
      // An unknown plain word ends the whole run with false, before alternatives, phrases or the
      // final check.
      if (!VerbalizeWord(utterance, token, request_lexicon)) return false;
    } else if (type == "EXL") {
      LinguisticItem* word = AddWords(utterance, token, "EXL");
      if (IsProper(*token)) SetProper(word);
    }
    const TreeMap* voicemod =
        typed_params::FindQuiet(*token, "voicemod", Val::FEATS) == nullptr
            ? nullptr
            : typed_params::Map(*token, "voicemod");
    if (voicemod != nullptr) {
      // Follows the word stream from the token's first daughter to its last, relying on its words
      // being contiguous; each word gets its own deep copy, so a later change to the token's map
      // does not reach it.
      for (LinguisticItem* word = token->first_daughter(); word != nullptr;
           word = word->next()) {
        TreeMap* copy = new TreeMap;
        copy->DeepCopy(*voicemod);
        word->set_val("voicemod", new Val(copy, true));
        if (word == token->last_daughter()) break;
      }
    }
  }
  // Runs only after every token has words, as an alternative may cover words of later tokens.
  for (LinguisticItem* token = utterance->tokens().head(); token != nullptr;
       token = token->next()) {
    if (token->contains("alternative")) MarkAlternative(token);
  }
  BuildPhrases(utterance);
  std::string rejected;
  for (LinguisticItem* word = words.head(); word != nullptr;) {
    LinguisticItem* next = word->next();
    const std::string name = token_features::String(*word, "name");
    // A word stays when it is a placeholder or either lexicon contains its name; rejected names
    // each get a trailing space, e.g. "[xyz ]".
    if (name != "EXL" && name != "HOM" &&
        (lexicon_ == nullptr || !lexicon_->Contains(name)) &&
        !request_lexicon.Contains(name)) {
      rejected += name + " ";
      word->Remove();
      delete word;
    }
    word = next;
  }
  if (!rejected.empty()) {
    TAVO_WARN("Illegal wordids generated: [%s]", rejected.c_str());
  }
  return true;
}

bool VerbalizeController::VerbalizeWord(
    LinguisticUtterance* utterance, LinguisticItem* token,
    const CombinedLexicon& request_lexicon) const {
  const std::string lowered =
      case_converter_.ToLower(token_features::String(*token, "name"));
  LinguisticItem* word = nullptr;
  const Val* wordid = typed_params::FindQuiet(*token, "wordid", Val::STRING);
  // A given "wordid" is used as is and may hold several ids, "hello world" giving two words; one
  // that yields no id skips the token without failing.
  if (wordid != nullptr) {
    word = AddWords(utterance, token, *wordid->sval);
    if (word == nullptr) {
      TAVO_WARN("Token %s with an empty wordid skipped", lowered.c_str());
      return true;
    }
    const Val* variant =
        typed_params::FindQuiet(*token, "variant", Val::STRING);
    // The variant, the spelling and the proper mark go only on the token's last word.
    if (variant != nullptr) word->set("variant", *variant->sval);
  } else {
    std::vector<std::string> ids = request_lexicon.WordIdsFromSpelling(lowered);
    if (ids.empty() && lexicon_ != nullptr) {
      ids = lexicon_->WordIdsFromSpelling(lowered);
    }
    if (ids.empty()) {
      TAVO_ERROR("No entry in lexicon found for spelling %s\n",
                 lowered.c_str());
      return false;
    }
    word = AddWords(utterance, token, ids[0]);
    if (word == nullptr) {
      TAVO_WARN("Token %s with an empty word id skipped", lowered.c_str());
      return true;
    }
  }
  word->set("spelling", lowered);
  if (IsProper(*token)) SetProper(word);
  return true;
}

void VerbalizeController::Dispatch(LinguisticUtterance* utterance,
                                   LinguisticItem* token,
                                   const std::string& semiotic_class) const {
  // Plain string comparison: "digit" gets flag false and "cardinal" flag true, and classes listed
  // in pairs share one operation.
  if (semiotic_class == "digit") {
    VerbalizeDigits(utterance, token, false);
  } else if (semiotic_class == "cardinal") {
    VerbalizeCardinal(utterance, token, true);
  } else if (semiotic_class == "ordinal") {
    VerbalizeOrdinal(utterance, token);
  } else if (semiotic_class == "real" || semiotic_class == "decimal") {
    VerbalizeDecimal(utterance, token);
  } else if (semiotic_class == "percent") {
    VerbalizePercentage(utterance, token);
  } else if (semiotic_class == "fraction") {
    VerbalizeFraction(utterance, token);
  } else if (semiotic_class == "measure" || semiotic_class == "measure1") {
    VerbalizeMeasure(utterance, token);
  } else if (semiotic_class == "money") {
    VerbalizeMoney(utterance, token);
  } else if (semiotic_class == "date") {
    VerbalizeDate(utterance, token);
  } else if (semiotic_class == "time") {
    VerbalizeTime(utterance, token);
  } else if (semiotic_class == "telephone") {
    VerbalizeTelephoneNumber(utterance, token);
  } else if (semiotic_class == "lseq") {
    VerbalizeLetterSequence(utterance, token);
  } else if (semiotic_class == "electronic") {
    VerbalizeElectronic(utterance, token);
  } else if (semiotic_class == "score") {
    VerbalizeScore(utterance, token);
  } else if (semiotic_class == "range") {
    VerbalizeRange(utterance, token);
  } else if (semiotic_class == "misc" || semiotic_class == "verbatim") {
    VerbalizeVerbatim(utterance, token);
  } else if (semiotic_class == "spoken_punct" ||
             semiotic_class == "city_state") {
    // Both classes take their word string straight from a parse field, "punct_name" or "state",
    // without any look-up; a missing field only logs.
    const bool punct = semiotic_class == "spoken_punct";
    const std::string path = punct ? "parse.punct_name" : "parse.state";
    const std::string* words = token->dot_contains(path)
                                   ? typed_params::String(*token, path)
                                   : nullptr;
    if (words == nullptr) {
      if (punct) {
        TAVO_ERROR("No name set for punctuation %s\n",
                   token_features::String(*token, "name").c_str());
      } else {
        TAVO_ERROR("No name set for state %s\n",
                   token_features::String(*token, "name").c_str());
      }
    } else {
      AddWords(utterance, token, *words);
    }
  } else {
    TAVO_ERROR("Can't yet verbalise tokens %s of type %s\n",
               token_features::String(*token, "name").c_str(),
               semiotic_class.c_str());
  }
}

}  // namespace tavo
}  // namespace speech
