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
#include "speech/tavo/engine/text_normalizer/g2p/fst_g2p.h"
#include "speech/tavo/engine/text_normalizer/parse_non_language_tokens/parse_naw_regexp.h"
#include "speech/tavo/engine/text_normalizer/parse_non_language_tokens/parse_non_language_tokens_1.h"
#include "speech/tavo/engine/text_normalizer/resolve_archiphonemes/resolve_final_schwa_fr.h"
#include "speech/tavo/engine/text_normalizer/resolve_archiphonemes/resolve_liaisons_fr.h"
#include "speech/tavo/engine/text_normalizer/resolve_homographs/resolve_homographs_basic.h"
#include "speech/tavo/engine/text_normalizer/resolve_homographs/resolve_homographs_default.h"
#include "speech/tavo/engine/text_normalizer/resolve_variants/resolve_variants_basic.h"
#include "speech/tavo/engine/text_normalizer/resolve_variants/resolve_variants_fr.h"
#include "speech/tavo/engine/text_normalizer/verbalize/verbalize_en.h"

namespace speech {
namespace tavo {

// Called only from the registry's first-use initialiser in the factory, so it runs once per
// process; the mapping it fills is the same one that Find and Names later read.
void RegisterTextNormalizerModules(
    TextNormalizerModuleFactory::Mapping* mapping) {
  // Each registerer exists only for its constructor, which enters
  // &TextNormalizerModuleFactoryFn<T> under the given string; the local object ends with this
  // function, but the entry it made stays in mapping.
  const TextNormalizerModuleRegister<BrutalTokensToWords>
      BrutalTokensToWords_registerer("BrutalTokensToWords", mapping);
  // The string must equal the class name exactly, because Find matches whole names byte for byte;
  // a module list naming a class any other way finds no factory function.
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
  // The order of these lines decides only which entry is made first; Names reports the names in
  // byte order whatever the order here.
  const TextNormalizerModuleRegister<ResolveHomographsBasic>
      ResolveHomographsBasic_registerer("ResolveHomographsBasic", mapping);
  const TextNormalizerModuleRegister<ResolveHomographsDefault>
      ResolveHomographsDefault_registerer("ResolveHomographsDefault", mapping);
  const TextNormalizerModuleRegister<ResolveHomographsEn>
      ResolveHomographsEn_registerer("ResolveHomographsEn", mapping);
  const TextNormalizerModuleRegister<ResolveVariantsBasic>
      ResolveVariantsBasic_registerer("ResolveVariantsBasic", mapping);
  const TextNormalizerModuleRegister<ResolveVariantsDefault>
      ResolveVariantsDefault_registerer("ResolveVariantsDefault", mapping);
  const TextNormalizerModuleRegister<ResolveVariantsFr>
      ResolveVariantsFr_registerer("ResolveVariantsFr", mapping);
  const TextNormalizerModuleRegister<ResolveFinalSchwaFr>
      ResolveFinalSchwaFr_registerer("ResolveFinalSchwaFr", mapping);
  const TextNormalizerModuleRegister<ResolveLiaisonsFr>
      ResolveLiaisonsFr_registerer("ResolveLiaisonsFr", mapping);
  // FstG2P also needs a "language" parameter for Setup and a G2pFstFile project key for
  // LoadSpecializedData, so a voice that lists it must provide both.
  const TextNormalizerModuleRegister<FstG2P> FstG2P_registerer("FstG2P",
                                                               mapping);
  const TextNormalizerModuleRegister<VerbalizeEn> VerbalizeEn_registerer(
      "VerbalizeEn", mapping);
}

}  // namespace tavo
}  // namespace speech
