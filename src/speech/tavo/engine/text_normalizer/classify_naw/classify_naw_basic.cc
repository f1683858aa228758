/*
 * Labels the non-standard-word tokens of an utterance in one pass from head to tail. Tokens
 * already classed by markup are kept as they are. Numeric tokens joined by "/" fillers become a
 * date of two or three tokens, and any other such token becomes a measure or a "misc" token read
 * as written. Each labelled run gets "semiotic_class" and "semiotic_pos" on every token, but
 * "semiotic_span" on its first token only.
 */
#include "speech/tavo/engine/text_normalizer/classify_naw/classify_naw_basic.h"

#include <string>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/text_normalizer/classify_tokens/token_features.h"

namespace speech {
namespace tavo {
namespace {

using token_features::SetInt;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigitString(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

std::string NameOf(const LinguisticItem* token) {
  return token == nullptr ? std::string()
                          : token_features::String(*token, "name");
}

std::string FillerOf(const LinguisticItem* token) {
  return token == nullptr ? std::string()
                          : token_features::String(*token, "trailing_filler");
}

// A leading digit run followed by at least one letter.
bool IsMeasure(const std::string& name) {
  size_t i = 0;
  while (i < name.size() && IsDigit(name[i])) ++i;
  // Only the first character after the digit run is checked, so "5kg" and "5kg2" are measures.
  // "kg5" (no leading digit) and "5" (no letter) are not.
  return i > 0 && i < name.size() && IsLetter(name[i]);
}

void Label(LinguisticItem* token, const char* semiotic_class, int64_t pos) {
  token->set("semiotic_class", semiotic_class);
  SetInt(token, "semiotic_pos", pos);
}

}  // namespace

bool ClassifyNAWBasic::Run(SynthesisOutput* output) const {
  if (output == nullptr || output->utterance_ == nullptr) return true;
  LinguisticItem* token = output->utterance_->tokens().head();
  while (token != nullptr) {
    if (token_features::String(*token, "type") != "NAW") {
      token = token->next();
      continue;
    }
    if (token->contains("semiotic_class")) {
      if (!token->contains("span")) {
        TAVO_ERROR(
            "'span' definition missing in semiotic class definitionfrom XML");
        return false;
      }
      token = token->next();
      continue;
    }
    LinguisticItem* n1 = token->next();
    LinguisticItem* n2 = n1 == nullptr ? nullptr : n1->next();
    const std::string name = NameOf(token);
    // The filler must be exactly "/", so "/ " does not qualify. Only the first token needs type
    // "NAW"; the following numbers are taken whatever their type.
    const bool date_start = IsDigitString(name) && FillerOf(token) == "/" &&
                            n1 != nullptr && IsDigitString(NameOf(n1));
    if (date_start && FillerOf(n1) == "/" && n2 != nullptr &&
        IsDigitString(NameOf(n2))) {
      Label(token, "date", 1);
      SetInt(token, "semiotic_span", 3);
      Label(n1, "date", 2);
      Label(n2, "date", 3);
      // Resuming after the run keeps its later tokens from being classified again. For
      // "12/05/2010" the three tokens get positions 1, 2 and 3, and only the first gets span 3.
      token = n2->next();
      continue;
    }
    if (date_start) {
      Label(token, "date", 1);
      SetInt(token, "semiotic_span", 2);
      Label(n1, "date", 2);
      token = n1->next();
      continue;
    }
    if (IsMeasure(name)) {
      Label(token, "measure", 1);
    } else {
      Label(token, "misc", 1);
      // Only "misc" tokens get status "say"; dates and measures leave status unset.
      token->set("status", "say");
    }
    SetInt(token, "semiotic_span", 1);
    token = token->next();
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
