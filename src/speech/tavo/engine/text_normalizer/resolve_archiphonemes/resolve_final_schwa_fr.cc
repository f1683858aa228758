/*
 * Settles the French final-schwa archiphoneme in each word's pronunciation, then strips the
 * archiphoneme symbol everywhere. Setup reads the symbol, schwa, vowel set and stress marker, each
 * matched as one character through CharIs or CharIn, plus the variant qualifier. It stops at the
 * first value that is missing. Run walks the words from the tail, so Settle can look at the
 * following word through KeepsSchwaBefore and see the "pron" that word was already given. A
 * second, forward pass deletes every remaining occurrence of the symbol from any stored "pron".
 */
#include "speech/tavo/engine/text_normalizer/resolve_archiphonemes/resolve_final_schwa_fr.h"

#include <sstream>
#include <vector>

#include "speech/tavo/engine/text_normalizer/core/module_inputs.h"
#include "speech/tavo/engine/text_normalizer/resolve_archiphonemes/archiphoneme_words.h"

namespace speech {
namespace tavo {
namespace {

// The pronunciation without its last four characters (blank, schwa, symbol
// and stress marker) and without the last syllable boundary before them.
std::string DropFinalSchwa(const std::string& pron) {
  // The caller has already matched the three-character pattern at the end, so the size is at least
  // 4. Example, with schwa S, symbol X and stress marker T: "p o . t SXT" is cut to "p o . t".
  const std::string cut = pron.substr(0, pron.size() - 4);
  std::vector<std::string> tokens;
  std::istringstream in(cut);
  for (std::string token; in >> token;) tokens.push_back(token);
  // With fewer than two tokens, no boundary is dropped and the cut string comes back unchanged.
  if (tokens.size() < 2) return cut;
  // Searching from the end removes only the last "." token, so "p o . t" gives "p o t", rejoined
  // with single blanks. Without any "." the cut string is returned as it is.
  for (size_t i = tokens.size(); i-- > 0;) {
    if (tokens[i] != ".") continue;
    tokens.erase(tokens.begin() + i);
    std::string joined;
    for (const std::string& token : tokens) {
      if (!joined.empty()) joined += ' ';
      joined += token;
    }
    return joined;
  }
  return cut;
}

}  // namespace

bool ResolveFinalSchwaFr::Setup() {
  return ReadArchiphonemeString(
             params_, "symbol",
             "Phonology file does note contain an archiphoneme symbol.",
             &symbol_) &&
         ReadArchiphonemeString(
             params_, "schwa",
             "Phonology file does note contain a schwa phoneme.", &schwa_) &&
         ReadArchiphonemeSet(params_, "vowels",
                             "Phonology file does not contain a vector of "
                             "vowels.",
                             &vowels_) &&
         ReadArchiphonemeString(
             params_, "stress",
             "Phonology file does note contain a stress marker.", &stress_) &&
         VariantQualifier(params_, lexicon_, &qualifier_);
}

bool ResolveFinalSchwaFr::FinalSchwaAt(const std::string& pron,
                                       size_t at) const {
  // The bound check keeps at + 2 inside pron before any character is read.
  return at + 2 < pron.size() && CharIs(pron[at], schwa_) &&
         CharIs(pron[at + 1], symbol_) && CharIs(pron[at + 2], stress_);
}

bool ResolveFinalSchwaFr::KeepsSchwaBefore(const LinguisticItem* next) const {
  // The schwa is not kept at the end of the utterance or before a pause. A next word with an empty
  // stored pronunciation keeps it; a next word without any stored "pron" does not.
  if (next == nullptr || IsPauseWord(next)) return false;
  const std::string* pron = StoredPron(next);
  return pron != nullptr && (pron->empty() || !CharIn((*pron)[0], vowels_));
}

std::string ResolveFinalSchwaFr::Settle(const std::string& pron,
                                        const LinguisticItem* next) const {
  const size_t n = pron.size();
  // A shorter pronunciation cannot hold the blank, schwa, symbol and stress marker, so it is
  // returned untouched.
  if (n < 4) return pron;
  std::string settled = pron;
  if (FinalSchwaAt(pron, n - 3)) {
    // One syllable, or a consonant next: only the symbol goes.
    if (pron.find('.') == std::string::npos || KeepsSchwaBefore(next)) {
      // Erasing at n - 2 removes only the symbol: "p o . t SXT" becomes "p o . t ST".
      settled.erase(n - 2, 1);
    } else {
      settled = DropFinalSchwa(pron);
    }
  } else if (n >= 5 && FinalSchwaAt(pron, n - 5)) {
    settled.erase(n - 4, 1);
  }
  return settled;
}

bool ResolveFinalSchwaFr::Run(SynthesisOutput* output) const {
  if (output == nullptr || output->utterance_ == nullptr) return true;
  LinguisticStream& words = output->utterance_->words();
  // Backwards, so that the next word already has its "pron".
  for (LinguisticItem* word = words.tail(); word != nullptr;
       word = word->prev()) {
    std::string pron;
    if (!WordPronunciation(*word, lexicon_, output->request_lexicon_,
                           qualifier_, MissingVariant::kError, &pron)) {
      // A word whose pronunciation is not found keeps its old "pron", if it has one. The word
      // before it still sees that value in its next-word check.
      continue;
    }
    word->set("pron", Settle(pron, word->next()));
  }
  // With an empty symbol there is nothing to strip, and the forward pass is skipped.
  if (symbol_.empty()) return true;
  for (LinguisticItem* word = words.head(); word != nullptr;
       word = word->next()) {
    const std::string* stored = StoredPron(word);
    if (stored == nullptr || stored->find(symbol_) == std::string::npos) {
      continue;
    }
    std::string pron = *stored;
    // The search restarts at the erase point, because erasing shifts the rest of the string left.
    for (size_t at = pron.find(symbol_); at != std::string::npos;
         at = pron.find(symbol_, at)) {
      pron.erase(at, symbol_.size());
    }
    word->set("pron", pron);
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
