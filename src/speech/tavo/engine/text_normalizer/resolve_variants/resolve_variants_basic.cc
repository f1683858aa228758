/*
 * Gives each word of an utterance a "variant" feature, the index of the lexicon pronunciation to
 * use. ResolveVariantsBasic::Setup fills the vowel set and four word lists from the parameters.
 * Its Run walks the words backwards and carries two flags from each word to the one before:
 * whether a break follows, and whether the next pronunciation starts with a vowel.
 * ResolveVariantsDefault::Run only fills "0" where no variant is set.
 */
#include "speech/tavo/engine/text_normalizer/resolve_variants/resolve_variants_basic.h"

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/text_normalizer/core/module_inputs.h"

namespace speech {
namespace tavo {
namespace {

// A pause word is never reduced, and it counts as a break for the word before it.
const char kSilence[] = "sil";
// The break mark these modules read; nothing writes it under this name, so
// pause words alone mark phrase edges.
const char kPhaseBreak[] = "phase_break";

// A null word, as before the first word, counts as no break.
bool MarksBreak(const LinguisticItem* word) {
  return word != nullptr && word->flag(kPhaseBreak);
}

}  // namespace

bool ResolveVariantsBasic::Setup() {
  // The vowel list is checked first, so empty parameters fail with the vowel message.
  if (params_ == nullptr || !params_->dot_contains("phone_defs.vowel")) {
    TAVO_ERROR("Cannot find vowel list in params");
    return false;
  }
  // Each entry pairs a parameter path with the set it fills, through a pointer to member, and with
  // the message for a missing path.
  const struct {
    const char* path;
    std::set<std::string> ResolveVariantsBasic::*set;
    const char* message;
  } kLists[] = {
      {"text_norm.variants.reduce_except_next_vowel",
       &ResolveVariantsBasic::reduce_except_next_vowel_,
       "Textnorm params does not contain reduce_except_next_vowel "
       "textnorm.variants.reduce_except_next_vowel = { \"foo\", ...,} ;"},
      {"text_norm.variants.reduce_except_init_final",
       &ResolveVariantsBasic::reduce_except_init_final_,
       "Textnorm params does not contain reduce_except_init_final "
       "textnorm.variants.reduce_except_init_final = { \"foo\", ...,} ;"},
      {"text_norm.variants.reduce_never", &ResolveVariantsBasic::reduce_never_,
       "Textnorm params does not contain reduce_never "
       "textnorm.variants.reduce_never = { \"foo\", ...,} ;"},
      {"word_type.function", &ResolveVariantsBasic::function_words_,
       "Textnorm params does not contain word_type.function "
       "word_type.function = { \"foo\", ...,} ;"},
  };
  // All four paths are checked before any is read, so a missing list fails with one message and
  // leaves every set unchanged.
  for (const auto& list : kLists) {
    if (!params_->dot_contains(list.path)) {
      TAVO_ERROR("%s", list.message);
      return false;
    }
  }
  if (!ReadStringSet(*params_, "phone_defs.vowel", &vowels_)) return false;
  for (const auto& list : kLists) {
    // An entry that is present can still fail to read, and Setup then returns false.
    if (!ReadStringSet(*params_, list.path, &(this->*list.set))) return false;
  }
  return true;
}

bool ResolveVariantsBasic::BeginsWithVowel(const std::string& pron) const {
  // For example, "a1 . p l" yields "a1", which is looked up as "a". A pronunciation that is empty
  // or only blanks gives false.
  const size_t start = pron.find_first_not_of(' ');
  if (start == std::string::npos) return false;
  const size_t end = pron.find(' ', start);
  std::string phone = pron.substr(
      start, end == std::string::npos ? std::string::npos : end - start);
  const char last = phone.back();
  if (last == '0' || last == '1' || last == '2') phone.pop_back();
  return vowels_.count(phone) != 0;
}

bool ResolveVariantsBasic::Run(SynthesisOutput* output) const {
  if (output == nullptr || output->utterance_ == nullptr) return true;
  // Describes the word after the current one, judged by the pronunciation chosen for it.
  bool next_begins_with_vowel = false;
  bool break_follows = true;  // The end of the utterance is a break.
  for (LinguisticItem* word = output->utterance_->words().tail();
       word != nullptr; word = word->prev()) {
    // A word with a preset variant is left untouched and does not update the flags. The word
    // before it is therefore judged by the word after it: in "the cat=7 apple", "the" sees apple's
    // vowel and stays "0".
    if (word->contains("variant")) continue;
    const std::string* name = WordName(*word);
    if (name == nullptr) continue;
    const std::string id = *name;
    const LinguisticItem* previous = word->prev();
    // With no lexicon or an unknown word, the count is 0 and pron is empty. The word then stays
    // "0" and counts as not starting with a vowel.
    const int count = lexicon_ == nullptr ? 0 : lexicon_->NumProns(id);
    std::string variant = "0";
    std::string pron = count > 0 ? lexicon_->Pron(id, 0) : std::string();
    // With the test lists, "and" in "cat and cat" has no break after it and a plain word before
    // it. It is also a function word with two pronunciations, so it gets "1". At the end of an
    // utterance break_follows is still true, so "and" stays "0".
    const bool reducible =
        id != kSilence &&
        (reduce_except_next_vowel_.count(id) == 0 || !next_begins_with_vowel) &&
        (reduce_except_init_final_.count(id) == 0 ||
         (!break_follows && !MarksBreak(previous) && !IsPauseWord(previous))) &&
        reduce_never_.count(id) == 0 && function_words_.count(id) != 0 &&
        count > 1;
    if (reducible) {
      variant = "1";
      pron = lexicon_->Pron(id, 1);
    }
    word->set("variant", variant);
    // Both flags are for the word before, which is visited next.
    break_follows = MarksBreak(word) || id == kSilence;
    next_begins_with_vowel = BeginsWithVowel(pron);
  }
  return true;
}

bool ResolveVariantsDefault::Run(SynthesisOutput* output) const {
  if (output == nullptr || output->utterance_ == nullptr) return true;
  for (LinguisticItem* word = output->utterance_->words().head();
       word != nullptr; word = word->next()) {
    // Forward order is enough here, because no word depends on another.
    if (!word->contains("variant")) word->set("variant", "0");
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
