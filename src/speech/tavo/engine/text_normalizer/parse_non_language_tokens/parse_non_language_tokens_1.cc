/*
 * Fills the "parse" map of each "NAW" token from its "name" text, with one rule per semiotic
 * class, and marks each parsed token "read". Run walks the utterance's token list once. ParseDate
 * takes up to three tokens, marks the extra ones "skip" and returns the last one, so the walk
 * resumes after it. A date's "style" is replaced by the configured default only when the token
 * already has one. Run returns true in every case, unknown classes included.
 */
#include "speech/tavo/engine/text_normalizer/parse_non_language_tokens/parse_non_language_tokens_1.h"

#include <cstdint>
#include <string>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/common/core/typed_params.h"
#include "speech/tavo/engine/text_normalizer/classify_tokens/token_features.h"

namespace speech {
namespace tavo {
namespace {

using token_features::SetInt;
using token_features::ToInt32;

// The token's "parse" map, after marking the token "read".
TreeMap* StartParse(LinguisticItem* token) {
  TreeMap* parse = token_features::Map(token, "parse");
  token->set("status", "read");
  return parse;
}

}  // namespace

LinguisticItem* ParseNonLanguageTokens1::ParseDate(
    LinguisticItem* token) const {
  int64_t span = 1;
  // A missing "span" leaves the default 1, so the date is this token alone; spans above 3 act as
  // 3, as the test's span 5 shows.
  typed_params::Int(*token, "span", &span);
  // Never more than three tokens, and never past the end of the stream.
  LinguisticItem* t2 = span >= 2 ? token->next() : nullptr;
  LinguisticItem* t3 = span >= 3 && t2 != nullptr ? t2->next() : nullptr;
  // A one-token date has no day token, so day is -1; month is always -1 here.
  const int64_t day =
      t2 == nullptr ? -1 : ToInt32(token_features::String(*t2, "name"));
  TreeMap* parse = StartParse(token);
  SetInt(parse, "day", day);
  SetInt(parse, "month", -1);
  if (t2 != nullptr) t2->set("status", "skip");
  if (t3 != nullptr) {
    t3->set("status", "skip");
    // Year comes from the third token's name, so "2010" gives 2010; a two-token date gets no
    // "year" entry at all.
    SetInt(parse, "year", ToInt32(token_features::String(*t3, "name")));
  }
  // Only an existing "style" is overwritten; with null params or no default style, the old value
  // stays and an error is logged.
  if (token->contains("style")) {
    const std::string* style =
        params_ == nullptr
            ? nullptr
            : typed_params::String(*params_,
                                   "text_norm.parse.date.default_style");
    if (style == nullptr) {
      TAVO_ERROR(
          "\"text_norm.parse.date.default_style\" missing: date style "
          "left as it is");
    } else {
      token->set("style", *style);
    }
  }
  // Run steps on with token->next(), so returning the last consumed token keeps the skipped tokens
  // from being parsed under their own class.
  if (t3 != nullptr) return t3;
  return t2 != nullptr ? t2 : token;
}

bool ParseNonLanguageTokens1::Run(SynthesisOutput* output) const {
  if (output == nullptr || output->utterance_ == nullptr) return true;
  for (LinguisticItem* token = output->utterance_->tokens().head();
       token != nullptr; token = token->next()) {
    // Only "NAW" tokens are parsed; a true "no_tokens" excludes one, while a false or missing one
    // leaves it in.
    if (token_features::String(*token, "type") != "NAW") continue;
    bool no_tokens = false;
    if (typed_params::Bool(*token, "no_tokens", &no_tokens) && no_tokens) {
      continue;
    }
    const std::string semiotic_class =
        token_features::String(*token, "semiotic_class");
    const std::string name = token_features::String(*token, "name");
    if (semiotic_class == "cardinal" || semiotic_class == "ordinal" ||
        semiotic_class == "percentage") {
      // The test shows what ToInt32 gives: "abc" becomes 0 and "99999999999" becomes 2147483647.
      SetInt(StartParse(token), "number", ToInt32(name));
    } else if (semiotic_class == "currency" || semiotic_class == "fraction" ||
               semiotic_class == "telephone") {
      // These classes get number 0 whatever their text.
      SetInt(StartParse(token), "number", 0);
    } else if (semiotic_class == "date") {
      token = ParseDate(token);
    } else if (semiotic_class == "measure") {
      // Only leading ASCII digits form the number: "12KM" gives 12 and unit "km", "1.5kg" gives 1
      // and ".5kg", and a leading '-' leaves no digits, so the number is 0.
      size_t digits = 0;
      while (digits < name.size() && name[digits] >= '0' &&
             name[digits] <= '9') {
        ++digits;
      }
      TreeMap* parse = StartParse(token);
      SetInt(parse, "number", ToInt32(name.substr(0, digits)));
      parse->set_val("measure",
                     new Val(string_utils::ToLower(name.substr(digits))));
    } else if (semiotic_class == "time") {
      // Without a colon, substr(0, npos) takes the whole text and minutes are 0, so "10" gives
      // hours 10 and minutes 0.
      const size_t colon = name.find(':');
      TreeMap* parse = StartParse(token);
      SetInt(parse, "hours", ToInt32(name.substr(0, colon)));
      SetInt(parse, "minutes",
             colon == std::string::npos ? 0 : ToInt32(name.substr(colon + 1)));
    } else if (semiotic_class != "misc") {
      TAVO_ERROR("No rules defnied for parsing semiotic type %s\n",
                 semiotic_class.c_str());
    }
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
