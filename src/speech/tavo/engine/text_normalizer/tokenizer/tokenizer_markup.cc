#include "speech/tavo/engine/text_normalizer/tokenizer/tokenizer_markup.h"

#include <memory>

#include "speech/tavo/engine/common/core/typed_params.h"

namespace speech {
namespace tavo {

bool TokenizerMarkup::Setup(const TreeMap* params) {
  if (params == nullptr) return phonotactics_.Init(nullptr);
  // The character classes come from the plain tokenizer's own locale, so the
  // encoding is not read here. The spelling pattern is kept for the modules
  // that match against it; a pattern that does not compile is logged.
  if (params->dot_contains("phonotactics.spelling_definition")) {
    const std::string* pattern =
        typed_params::String(*params, "phonotactics.spelling_definition");
    if (pattern != nullptr) spelling_definition_.Compile(*pattern);
  }
  return phonotactics_.Init(params);
}

LinguisticUtterance* TokenizerMarkup::TextStringToTokens(
    const markup::Sentence& sentence) const {
  std::unique_ptr<LinguisticUtterance> utterance(new LinguisticUtterance);
  AddPhraseToUtt(utterance.get());
  for (const markup::Say& say : sentence.say()) {
    if (!ProcessSay(utterance.get(), say, sentence.style())) return nullptr;
  }
  AddPhraseToUtt(utterance.get());
  return utterance.release();
}

}  // namespace tavo
}  // namespace speech
