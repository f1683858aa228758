/*
 * Implements how TokenizerSorvi is set up and how it tokenizes one Say. Setup first sets up the
 * base, then the owned plain tokenizer, then reads the brutal flag. The base's TextStringToTokens
 * calls ProcessSay once per Say, between the two phrase-break tokens that AddPhraseToUtt appends.
 * ProcessSay records the stream's tail before appending, picks exactly one branch (text, then
 * words, then wordsequence, else a typed value), and then gives the Say's first new token and its
 * item count to AddVoiceModAndAlternative. Only text Says copy the sentence's style choices into
 * the utterance features.
 */
#include "speech/tavo/engine/text_normalizer/tokenizer/tokenizer_sorvi.h"

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/common/core/typed_params.h"

namespace speech {
namespace tavo {

bool TokenizerSorvi::Setup(const TreeMap* params) {
  // The base's result is ignored, so failing to read the phonotactic tables does not stop setup;
  // the NoPhonotacticsStillTokenises test relies on this.
  TokenizerMarkup::Setup(params);
  // basic_ must be ready before any ProcessSay, because both text Says and dates given as text go
  // through it.
  if (!basic_.Setup(params)) return false;
  if (params != nullptr && params->dot_contains("text_norm.brutal_tokenize")) {
    // When the key is absent the flag stays false; a value that is not a bool, such as "yes",
    // makes this fail.
    if (!typed_params::Bool(*params, "text_norm.brutal_tokenize",
                            &brutal_tokenize_)) {
      return false;
    }
  }
  return true;
}

void TokenizerSorvi::AddPhraseToUtt(LinguisticUtterance* utterance) const {
  // Append adds the token at the stream's tail, so the base's two calls frame the Says' tokens.
  LinguisticItem* token = utterance->tokens().Append();
  token->set_val("phrase_break", new Val(true));
  token->set("type", "PUNCT");
  token->set("name", "");
}

bool TokenizerSorvi::AddParams(const markup::Sentence& sentence,
                               TreeMap* features) const {
  for (const ling_utt::Val& value : sentence.params().val()) {
    // Values converted before a failure stay in `features`: in the test, "a" is kept and "c" is
    // never reached.
    if (LinguisticUtterance::FromVal(value, features) == nullptr) {
      TAVO_ERROR("Error creating Value.");
      return false;
    }
  }
  return true;
}

bool TokenizerSorvi::ProcessSay(LinguisticUtterance* utterance,
                                const markup::Say& say,
                                const markup::Style& style) const {
  LinguisticStream& tokens = utterance->tokens();
  // The tail is taken before anything is appended, so the Say's first token is the one after it,
  // or the head when the stream was empty.
  LinguisticItem* const entry_tail = tokens.tail();
  // Counts the items this Say adds; AddVoiceModAndAlternative uses it as the alternative's span.
  int count = 0;
  // Text wins over every other field: "text: a cardinal: 5" gives only the word token.
  if (say.has_text()) {
    if (!brutal_tokenize_) {
      count = basic_.AppendTokensToUtt(
          utterance, say.text(),
          say.has_foreign_language() ? say.foreign_language() : "");
    } else {
      // Splits at blanks and tabs only, so punctuation stays inside a piece; "x,y \t z" gives
      // "x,y" and "z", with no token for the empty gap.
      for (const std::string& piece :
           string_utils::SplitString(say.text(), " \t")) {
        LinguisticItem* token = tokens.Append();
        token->set("type", "WORD");
        token->set("name", piece);
        ++count;
      }
    }
    // The sentence's style choices by class (the measure style is not
    // copied); the map is made even when the style sets nothing.
    TreeMap* styles = utterance->features().add("style");
    const struct {
      const char* name;
      bool set;
      const std::string& value;
    } choices[] = {
        {"fraction", style.has_fraction(), style.fraction()},
        {"time", style.has_time(), style.time()},
        {"money", style.has_money(), style.money()},
        {"telephone", style.has_telephone(), style.telephone()},
        {"date", style.has_date(), style.date()},
    };
    for (const auto& choice : choices) {
      // Only the style fields that are set are copied; unset ones never reach the map.
      if (styles != nullptr && choice.set) {
        styles->set_val(choice.name, new Val(choice.value));
      }
    }
  } else if (say.has_words()) {
    const std::vector<std::string> words =
        string_utils::SplitString(say.words(), ' ');
    // Every token gets this whole-Say count as its span: "a  b c" gives three tokens, each with
    // span 3; "   " gives none.
    count = static_cast<int>(words.size());
    for (const std::string& word : words) {
      LinguisticItem* token = tokens.Append();
      token->set("name", word);
      token->set("wordid", word);
      token->set_val("span", new Val(static_cast<int64_t>(count)));
    }
  } else if (say.has_wordsequence()) {
    // Unlike words, each word id counts alone (span 1), and "variant" is written only when
    // present.
    for (const markup::Word& word : say.wordsequence().word()) {
      LinguisticItem* token = tokens.Append();
      token->set("name", word.id());
      token->set("wordid", word.id());
      if (word.has_variant()) token->set("variant", word.variant());
      token->set_val("span", new Val(static_cast<int64_t>(1)));
      ++count;
    }
  } else {
    // The placeholder is appended before the value is read. On -1, TextStringToTokens gets false
    // and drops the whole utterance.
    count = ProcessTypedSay(utterance, say, tokens.Append());
    if (count < 0) return false;
  }
  // Null when the Say added nothing, for example words "   " or a blank date text;
  // AddVoiceModAndAlternative then writes nothing.
  LinguisticItem* first =
      entry_tail == nullptr ? tokens.head() : entry_tail->next();
  AddVoiceModAndAlternative(utterance, say, first, count);
  return true;
}

}  // namespace tavo
}  // namespace speech
