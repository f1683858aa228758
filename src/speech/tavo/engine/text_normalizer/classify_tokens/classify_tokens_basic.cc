/*
 * Gives each token a type by walking the stream from its head, typing each token once. A token
 * with a markup "wordid" and no type starts a run of "span" tokens, each typed WORD; every other
 * token goes to Classify. Classify keeps PUNCT and NAW types, turns phrase breaks into PUNCT, and
 * looks up the lower-cased name first in the request lexicon, then in the voice lexicon, keeping
 * only ids with a pronunciation for the voice language. Setup must succeed before Run, because
 * Classify relies on the compiled legal-word pattern.
 */
#include "speech/tavo/engine/text_normalizer/classify_tokens/classify_tokens_basic.h"

#include <string>
#include <utility>
#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/typed_params.h"
#include "speech/tavo/engine/text_normalizer/classify_tokens/token_features.h"

namespace speech {
namespace tavo {
namespace {

// Classify calls PartialMatch with this pattern, so one letter or apostrophe anywhere in the
// lower-cased name is enough for EXL; for example "abc123" is EXL and "123" is NAW.
const char kDefaultLegalWord[] = "[A-Za-z']+";

// Returns "" when there are no params or no "language"; Setup then reports the missing value.
std::string LanguageOf(const TreeMap* params) {
  if (params == nullptr) return std::string();
  const std::string* language = typed_params::String(*params, "language");
  return language == nullptr ? std::string() : *language;
}

}  // namespace

// language_ is declared before case_converter_, so it is set first and the converter gets the real
// language.
ClassifyTokensBasic::ClassifyTokensBasic(const TreeMap* params,
                                         const Lexicon* lexicon)
    : TextNormalizerModule(params, lexicon),
      language_(LanguageOf(params)),
      case_converter_(language_) {}

bool ClassifyTokensBasic::Setup() {
  if (params_ == nullptr ||
      typed_params::String(*params_, "language") == nullptr) {
    TAVO_ERROR("Parameter \"language\" missing");
    return false;
  }
  // A configured "text_norm.class_tokens.legal_word" replaces the default pattern as a whole.
  std::string pattern = kDefaultLegalWord;
  const std::string* configured =
      typed_params::String(*params_, "text_norm.class_tokens.legal_word");
  if (configured != nullptr) pattern = *configured;
  if (!legal_word_.Compile(pattern)) {
    Logger::Error("Error compiling regexp '%s' for legal words",
                  pattern.c_str());
    return false;
  }
  return true;
}

std::vector<std::string> ClassifyTokensBasic::UsableWordIds(
    const Lexicon& lexicon, const std::string& spelling,
    const std::string& language) {
  std::vector<std::string> usable;
  // The lexicon's order is kept, so "homographs" lists ids in the order the lexicon returns them.
  for (std::string& id : lexicon.WordIdsFromSpelling(spelling)) {
    if (lexicon.ContainsPron(id, language)) usable.push_back(std::move(id));
  }
  return usable;
}

void ClassifyTokensBasic::Classify(const SynthesisOutput& output,
                                   LinguisticItem* token) const {
  const std::string type = token_features::String(*token, "type");
  // Only PUNCT and NAW survive; any other preset type, such as HOM, is looked up again and
  // overwritten.
  if (type == "PUNCT" || type == "NAW") return;
  if (token->contains("phrase_break")) {
    token->set("type", "PUNCT");
    return;
  }
  const std::string lower =
      case_converter_.ToLower(token_features::String(*token, "name"));
  std::vector<std::string> ids =
      UsableWordIds(output.request_lexicon_, lower, language_);
  // The voice lexicon is asked only when the request lexicon gives no usable id, so one usable
  // request entry hides every voice entry with the same spelling.
  if (ids.empty() && lexicon_ != nullptr)
    ids = UsableWordIds(*lexicon_, lower, language_);
  if (ids.size() == 1) {
    token->set("type", "WORD");
    token->set("wordid", ids[0]);
  } else if (ids.size() > 1) {
    token->set("type", "HOM");
    token->set_val("homographs", new Val(ids));
    token->set("spelling", lower);
  } else if (legal_word_.PartialMatch(lower)) {
    token->set("spelling", lower);
    token->set("type", "EXL");
  } else {
    token->set("type", "NAW");
  }
}

bool ClassifyTokensBasic::Run(SynthesisOutput* output) const {
  if (output == nullptr || output->utterance_ == nullptr) return true;
  LinguisticItem* token = output->utterance_->tokens().head();
  while (token != nullptr) {
    if (!token->contains("wordid")) {
      Classify(*output, token);
      token = token->next();
      continue;
    }
    // A markup token that is already typed is skipped alone; its "span" is not applied, so the
    // tokens after it are classified normally.
    if (token->contains("type")) {
      token = token->next();
      continue;
    }
    int64_t span = 1;
    // If "span" is missing, the error is logged and the token covers only itself.
    if (!typed_params::Int(*token, "span", &span)) {
      TAVO_ERROR(
          "'span' definition missing in semiotic class definition "
          "from XML");
      span = 1;
    }
    // The markup word covers `span` tokens; the walk goes on after them.
    LinguisticItem* last = token;
    token->set("type", "WORD");
    // Covered tokens become WORD whatever type they had. The loop stops at the end of the stream
    // when span runs past it; for example, span 3 on token 1 types tokens 1 to 3 and the walk
    // resumes at token 4.
    for (int64_t i = 1; i < span && last->next() != nullptr; ++i) {
      last = last->next();
      last->set("type", "WORD");
    }
    token = last->next();
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
