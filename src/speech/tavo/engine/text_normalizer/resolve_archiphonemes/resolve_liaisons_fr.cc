/*
 * Settles the French liaison archiphoneme. Each word is visited from the tail, so its successor
 * already has a "pron". A final latent consonant is kept or dropped according to
 * MakesLiaisonBefore, and the result is stored as "pron". Setup reads the symbol, the liaison
 * phone set, the vowel set and the variant qualifier, stopping at the first one that is missing.
 */
#include "speech/tavo/engine/text_normalizer/resolve_archiphonemes/resolve_liaisons_fr.h"

#include "speech/tavo/engine/text_normalizer/core/module_inputs.h"
#include "speech/tavo/engine/text_normalizer/resolve_archiphonemes/archiphoneme_words.h"

namespace speech {
namespace tavo {

bool ResolveLiaisonsFr::Setup() {
  return ReadArchiphonemeString(
             params_, "symbol",
             "Phonology file does note contain an archiphoneme symbol",
             &symbol_) &&
         ReadArchiphonemeSet(
             params_, "liaisons",
             "Phonology file does not contain a vector of liaison phonemes",
             &liaisons_) &&
         ReadArchiphonemeSet(params_, "vowels",
                             "Phonology file does not contain a vector of "
                             "vowels",
                             &vowels_) &&
         VariantQualifier(params_, lexicon_, &qualifier_);
}

bool ResolveLiaisonsFr::MakesLiaisonBefore(const LinguisticItem* next) const {
  // The end of the utterance, a pause, or a next word carrying "proper" blocks the liaison.
  if (next == nullptr || IsPauseWord(next) || next->contains("proper")) {
    return false;
  }
  const std::string* pron = StoredPron(next);
  // A next word with no stored pronunciation, or an empty one, also blocks the liaison.
  return pron != nullptr && !pron->empty() && CharIn((*pron)[0], vowels_);
}

bool ResolveLiaisonsFr::Run(SynthesisOutput* output) const {
  if (output == nullptr || output->utterance_ == nullptr) return true;
  // Backwards, so that the next word already has its "pron".
  for (LinguisticItem* word = output->utterance_->words().tail();
       word != nullptr; word = word->prev()) {
    std::string pron;
    if (!WordPronunciation(*word, lexicon_, output->request_lexicon_,
                           qualifier_, MissingVariant::kQuotedWarn, &pron)) {
      continue;
    }
    const size_t n = pron.size();
    // Example, taking z as a liaison phone and X as the symbol: "l e zX" becomes "l e z" before a
    // vowel and "l e" otherwise.
    if (n >= 2 && CharIs(pron[n - 1], symbol_) &&
        CharIn(pron[n - 2], liaisons_)) {
      if (MakesLiaisonBefore(word->next())) {
        pron.erase(n - 1);
      } else if (n >= 3) {
        pron.erase(n - 3);  // The blank, the consonant and the symbol.
      }
    }
    word->set("pron", pron);
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
