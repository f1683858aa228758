// VerbalizeEn: the English verbalizer. It speaks classified tokens
// (numbers, money, measures, letters, scores, years, dates, times and
// telephone numbers) as lexicon word ids, with number names from the rules
// of the voice's number grammar and unit, currency and month words from the
// voice's parameters.
//
// Every word-building member returns a word string: word ids separated by
// spaces; stray spaces carry no meaning. The Verbalize* members add their
// words under the token with AddWords. A token whose parse lacks a field
// that its reading needs gets no words, after a logged error.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_EN_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_EN_H_

#include <cstdint>
#include <string>

#include "speech/tavo/engine/text_normalizer/verbalize/fst_verbalizer.h"

namespace speech {
namespace tavo {

class VerbalizeEn : public FstVerbalizer {
 public:
  using FstVerbalizer::FstVerbalizer;

  // Number words.
  // The cardinal through "UK_CARDINAL_NUMBER_NAME" when "language" is
  // "en-GB", else "CARDINAL_NUMBER_NAME". The flag changes nothing.
  std::string Cardinal(long long number, bool flag) const;
  // The cardinal through `rule`, a negative one after the minus word; empty
  // (logged) when the rule gives no rewrite.
  std::string CardinalGrammar(long long number, bool flag,
                              const std::string& rule) const;
  // `input` through `rule`; empty (logged) when the rule gives no rewrite.
  std::string NumberGrammar(const std::string& rule,
                            const std::string& input) const;
  // One digit word per decimal digit, each after a space.
  std::string Digits(long long number, bool flag) const;
  // One digit word per character, each followed by a space.
  std::string StringDigits(const std::string& digits, bool zero) const;
  // "o_letter" (or "zero" with `zero`), "one" ... "nine"; else empty.
  std::string SingleDigit(int digit, bool zero) const;
  // The ordinal word of 0-20, the tens, and each power of a thousand up to a
  // trillion (and 100); else empty.
  std::string EndOrdinal(long long number) const;
  // The ordinal in words; with `possessive` its "'s" form when the lexicon
  // holds it.
  std::string OrdinalPossessive(long long number, bool possessive) const;

  // Years and months.
  // Entry `month` of "text_norm.verbalize.en.date.months"; "error" (logged)
  // when there is no such entry.
  std::string Month(int month) const;
  std::string FullYear(int year) const;
  std::string ShortYear(int year) const;
  // The plural decade name ("nineteen eighties").
  std::string YearDecade(int year) const;

  // The text character by character: digits as numbers, the rest through
  // the verbatim map.
  std::string Spell(const std::string& text) const;
  // Each run of equal digits as "double"/"triple" groups of digit words.
  std::string StringDigitsStyle2(const std::string& digits, bool flag) const;

  void VerbalizeDigits(LinguisticUtterance* utterance, LinguisticItem* token,
                       bool zero) const override;
  void VerbalizeCardinal(LinguisticUtterance* utterance, LinguisticItem* token,
                         bool flag) const override;
  void VerbalizeDecimal(LinguisticUtterance* utterance,
                        LinguisticItem* token) const override;
  void VerbalizeOrdinal(LinguisticUtterance* utterance,
                        LinguisticItem* token) const override;
  void VerbalizeMeasure(LinguisticUtterance* utterance,
                        LinguisticItem* token) const override;
  void VerbalizePercentage(LinguisticUtterance* utterance,
                           LinguisticItem* token) const override;
  void VerbalizeElectronic(LinguisticUtterance* utterance,
                           LinguisticItem* token) const override;
  void VerbalizeScore(LinguisticUtterance* utterance,
                      LinguisticItem* token) const override;
  void VerbalizeDate(LinguisticUtterance* utterance,
                     LinguisticItem* token) const override;
  void VerbalizeTime(LinguisticUtterance* utterance,
                     LinguisticItem* token) const override;
  void VerbalizeFraction(LinguisticUtterance* utterance,
                         LinguisticItem* token) const override;
  void VerbalizeLetterSequence(LinguisticUtterance* utterance,
                               LinguisticItem* token) const override;
  void VerbalizeMoney(LinguisticUtterance* utterance,
                      LinguisticItem* token) const override;
  void VerbalizeRange(LinguisticUtterance* utterance,
                      LinguisticItem* token) const override;
  void VerbalizeTelephoneNumber(LinguisticUtterance* utterance,
                                LinguisticItem* token) const override;

  // Adds one unit of a measure: its prefix and its singular or plural word
  // (joined into one word when the lexicon holds the joined form).
  void VerbalizeUnit(LinguisticUtterance* utterance, LinguisticItem* token,
                     const std::string& prefix_field,
                     const std::string& unit_field, bool singular) const;

  // Whether the grammar has "CARDINAL_NUMBER_NAME".
  bool CheckGrammars() const override;

 private:
  // The words of a number without its sign, through `rule`; empty after
  // "Failure in cardinal FST".
  std::string Magnitude(uint64_t magnitude, const std::string& rule) const;
  std::string OrdinalOfMagnitude(uint64_t n) const;
  // "language" of the parameters, empty when missing.
  std::string Language() const;
  // `word` when the lexicon holds it with a pronunciation of the voice's
  // language.
  bool HasPron(const std::string& word) const;
  // `words` with the last word replaced by itself + `suffix` when the
  // lexicon holds that form.
  std::string WithSuffixedLastWord(const std::string& words,
                                   const std::string& suffix) const;

  // The minus word when "negative" is set and the cardinal of "number";
  // the parse, or null (logged) when it or its number is missing.
  const TreeMap* AddSignedWhole(LinguisticUtterance* utterance,
                                LinguisticItem* token) const;
  // "a quarter past", "half past", "a quarter to", "<n> past" or "<n> to"
  // the hour (moved to the next hour for minutes past the half hour), then
  // the hour.
  void AddPastOrTo(LinguisticUtterance* utterance, LinguisticItem* token,
                   int64_t minutes, int64_t* hour) const;

  void VerbalizeDateStyle1(LinguisticUtterance* utterance,
                           LinguisticItem* token) const;
  void VerbalizeTimeStyle1(LinguisticUtterance* utterance,
                           LinguisticItem* token) const;
  void VerbalizeTelephoneNumberStyle2(LinguisticUtterance* utterance,
                                      LinguisticItem* token) const;
  // Both telephone styles: digit by digit, or with runs of equal digits
  // grouped (`runs`).
  void SpeakTelephoneNumber(LinguisticUtterance* utterance,
                            LinguisticItem* token, bool runs) const;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_EN_H_
