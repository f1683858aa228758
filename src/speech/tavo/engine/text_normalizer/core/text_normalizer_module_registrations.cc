// The text-normaliser module classes of the engine, entered when the
// registry is made. Each module adds one line here (and its library to
// tavo_text_normalizer_registry):
//   const TextNormalizerModuleRegister<FstG2P> FstG2P_registerer(
//       "FstG2P", mapping);

#include "speech/tavo/engine/text_normalizer/classify_naw/classify_naw_basic.h"
#include "speech/tavo/engine/text_normalizer/classify_naw/classify_naw_regexp.h"
#include "speech/tavo/engine/text_normalizer/classify_tokens/classify_tokens_basic.h"
#include "speech/tavo/engine/text_normalizer/core/brutal_tokens_to_words.h"
#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module_factory.h"
#include "speech/tavo/engine/text_normalizer/parse_non_language_tokens/parse_naw_regexp.h"
#include "speech/tavo/engine/text_normalizer/parse_non_language_tokens/parse_non_language_tokens_1.h"

namespace speech {
namespace tavo {

void RegisterTextNormalizerModules(
    TextNormalizerModuleFactory::Mapping* mapping) {
  const TextNormalizerModuleRegister<BrutalTokensToWords>
      BrutalTokensToWords_registerer("BrutalTokensToWords", mapping);
  const TextNormalizerModuleRegister<ClassifyTokensBasic>
      ClassifyTokensBasic_registerer("ClassifyTokensBasic", mapping);
  const TextNormalizerModuleRegister<ClassifyNAWBasic>
      ClassifyNAWBasic_registerer("ClassifyNAWBasic", mapping);
  const TextNormalizerModuleRegister<ClassifyNAWRegexp>
      ClassifyNAWRegexp_registerer("ClassifyNAWRegexp", mapping);
  const TextNormalizerModuleRegister<ParseNonLanguageTokens1>
      ParseNonLanguageTokens1_registerer("ParseNonLanguageTokens1", mapping);
  const TextNormalizerModuleRegister<ParseNAWRegexp> ParseNAWRegexp_registerer(
      "ParseNAWRegexp", mapping);
}

}  // namespace tavo
}  // namespace speech
