// The default voice's text-normalisation data (voices/en-us) through the
// engine's tokenizer, token classifier, non-standard-word classifier and
// parser: which items the classes find in English text and the values the
// parser gives them.

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/i18n/utf8_case_converter.h"
#include "speech/tavo/engine/phonology/phonotactics/params_for_test.h"
#include "speech/tavo/engine/synthesizer/synthesis_output.h"
#include "speech/tavo/engine/text_normalizer/classify_naw/classify_naw_regexp.h"
#include "speech/tavo/engine/text_normalizer/classify_tokens/classify_test_util.h"
#include "speech/tavo/engine/text_normalizer/classify_tokens/classify_tokens_basic.h"
#include "speech/tavo/engine/text_normalizer/parse_non_language_tokens/parse_naw_regexp.h"
#include "speech/tavo/engine/text_normalizer/tokenizer/tokenizer_sorvi.h"

namespace speech {
namespace tavo {
namespace {

// The words of the test sentences that the lexicon knows (each its own
// id), with pronunciations in the voice's language.
void FillLexicon(CombinedLexicon* lexicon) {
  std::vector<classify_test::Entry> entries;
  for (const char* word : {"hello", "world", "on", "it", "cost", "call", "it's",
                           "the", "report", "of", "chapter", "example", "com",
                           "monday", "friday", "well", "known", "bbc", "war"}) {
    entries.push_back({word, word, "en-US"});
  }
  classify_test::Fill(entries, lexicon);
}

class EnUsClassesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The voice's files, beside testdata/.
    testing_util::LoadTestParams("../voices/en-us/language.params", &params_);
    testing_util::LoadTestParams("../voices/en-us/textnorm.params", &params_);
    FillLexicon(&lexicon_);
    ASSERT_TRUE(tokenizer_.Setup(&params_));
    ASSERT_TRUE(classify_tokens_.Setup());
    ASSERT_TRUE(classify_naw_.Setup());
    ASSERT_TRUE(parse_.Setup());
  }

  // The text tokenised, classified and parsed.
  std::unique_ptr<SynthesisOutput> Run(const std::string& text) {
    markup::Sentence sentence;
    sentence.add_say()->set_text(text);
    // The host sends each text with its lower-case copy.
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    Utf8CaseConverterImpBrivoNorix::SetLowercaseMap(text, lower);
    std::unique_ptr<SynthesisOutput> output(new SynthesisOutput);
    output->utterance_ = tokenizer_.TextStringToTokens(sentence);
    EXPECT_NE(output->utterance_, nullptr) << text;
    if (output->utterance_ == nullptr) return output;
    output->request_lexicon_.MakeSpellingIndex();
    EXPECT_TRUE(classify_tokens_.Run(output.get()));
    EXPECT_TRUE(classify_naw_.Run(output.get()));
    EXPECT_TRUE(parse_.Run(output.get()));
    return output;
  }

  // One line per token between the phrase breaks: a classified item as
  // "[class] parse", its further tokens left out; any other token as its
  // name and type.
  static std::string Items(const SynthesisOutput& output) {
    std::string items;
    const LinguisticStream& tokens = output.utterance_->tokens();
    for (const LinguisticItem* t = tokens.head()->next();
         t != nullptr && t != tokens.tail(); t = t->next()) {
      const std::string status =
          t->contains("status") ? *(*t)["status"]->sval : "";
      if (status == "skip") continue;
      if (t->contains("semiotic_class") && status == "say") {
        std::string parse;
        if (t->contains("parse")) parse = (*t)["parse"]->tmval->ToString();
        while (!parse.empty() && parse.back() == ' ') parse.pop_back();
        items += "[" + *(*t)["semiotic_class"]->sval + "] " + parse + "\n";
      } else {
        items += *(*t)["name"]->sval + "/" + *(*t)["type"]->sval + "\n";
      }
    }
    return items;
  }

  TreeMap params_;
  CombinedLexicon lexicon_;
  TokenizerSorvi tokenizer_;
  ClassifyTokensBasic classify_tokens_{&params_, &lexicon_};
  ClassifyNAWRegexp classify_naw_{&params_, &lexicon_};
  ParseNAWRegexp parse_{&params_, &lexicon_};
};

// Each sentence's items: what a reader of US English expects the classes to
// find, with the values the verbalizer reads.
TEST_F(EnUsClassesTest, ItemsAndValues) {
  const struct {
    const char* text;
    const char* items;
  } cases[] = {
      {"Hello, world.", "Hello/WORD\n,/PUNCT\nworld/WORD\n./PUNCT\n"},
      {"On 3/14/2025 it cost $1,234.50.",
       "On/WORD\n"
       "[date] day 14 ; month 3 ; style \"s2\" ; year 2025 ;\n"
       "it/WORD\ncost/WORD\n"
       "[money] currency \"usd\" ; major 1234 ; minor.number 50 ; "
       "minor.zeros 0 ; quantity \"\" ;\n"
       "./PUNCT\n"},
      {"Call (555) 123-4567.",
       "Call/WORD\n"
       "[telephone] part.0.number 555 ; part.0.zeros 0 ; part.1.number 123 "
       "; part.1.zeros 0 ; part.2.number 4567 ; part.2.zeros 0 ; "
       "phone_number \"(555) 123-4567\" ; style \"s1\" ;\n"
       "./PUNCT\n"},
      {"It's 14:05.",
       "It's/WORD\n[time] hours 14 ; minutes 5 ; style \"s1\" ;\n./PUNCT\n"},
      {"The BBC's 3rd report.",
       "The/WORD\n[lseq] letters \"BBC\" ; plural \"'s\" ;\n"
       "[ordinal] number 3 ;\nreport/WORD\n./PUNCT\n"},
      {"12.5% of 2 km",
       "[percent] fraction \"5\" ; negative false ; number 12 ; text "
       "\"12.5%\" ;\n"
       "of/WORD\n[measure] fraction \"\" ; number 2 ; text \"2 km\" ; units "
       "\"km\" ;\n"},
      {"Chapter XIV",
       "Chapter/WORD\n[cardinal] number 14 ; possessive false ; "
       "roman_numeral \"XIV\" ;\n"},
      {"-42", "[cardinal] number -42 ;\n"},
      {"1990-2000",
       "[cardinal] number 1990 ;\n[range] connector \"to\" ;\n"
       "[cardinal] number 2000 ;\n"},
      // No electronic class: letters, words and pauses.
      {"www.example.com",
       "[lseq] letters \"www\" ; plural \"\" ;\n./PUNCT\nexample/WORD\n"
       "./PUNCT\ncom/WORD\n"},
      {"£5", "[money] currency \"gbp\" ; major 5 ; quantity \"\" ;\n"},
      {"blorf", "blorf/EXL\n"},
      // Dates: month names and ordinal suffixes; a day above 12 first is
      // day-month order, read the British way.
      {"March 14th, 2025",
       "[date] day 14 ; month 3 ; style \"s2\" ; year 2025 ;\n"},
      {"03-14-25",
       "[cardinal] number 3 ;\n[range] connector \"to\" ;\n"
       "[cardinal] number 14 ;\n[range] connector \"to\" ;\n"
       "[cardinal] number 25 ;\n"},
      {"14/3/2025", "[date] day 14 ; month 3 ; style \"s1\" ; year 2025 ;\n"},
      {"14 Sept 2025",
       "[date] day 14 ; month 9 ; style \"s1\" ; year 2025 ;\n"},
      // Times with a marker are read on the twelve-hour clock.
      {"9 pm", "[time] hours 9 ; minutes 0 ; style \"s2\" ; suffix \"p\" ;\n"},
      {"9:30 a.m.",
       "[time] hours 9 ; minutes 30 ; style \"s2\" ; suffix \"a\" ;\n"},
      {"24:00", "[cardinal] number 24 ;\n:/PUNCT\n[cardinal] number 0 ;\n"},
      // Money scaled by a quantity word; minor amounts with their zeros.
      {"$1.5 million",
       "[money] currency \"usd\" ; major 1500000 ; quantity \"6\" ;\n"},
      {"$3bn",
       "[money] currency \"usd\" ; major 3000000000 ; quantity \"9\" ;\n"},
      {"€20.05",
       "[money] currency \"eur\" ; major 20 ; minor.number 5 ; minor.zeros 1 "
       "; quantity \"\" ;\n"},
      {"$5.5",
       "[money] currency \"usd\" ; major 5 ; quantity \"\" ;\n./PUNCT\n"
       "[cardinal] number 5 ;\n"},
      // Numbers.
      {"3/4", "[fraction] denominator 4 ; numerator 3 ;\n"},
      {"-0.5",
       "[decimal] fraction \"5\" ; negative true ; number 0 ; text \"-0.5\" "
       ";\n"},
      {"1,234.5",
       "[decimal] fraction \"5\" ; negative false ; number 1234 ; text "
       "\"1,234.5\" ;\n"},
      {"12,345,678", "[cardinal] number 12345678 ;\n"},
      {"x -7 y", "x/EXL\n[cardinal] number -7 ;\ny/EXL\n"},
      {"21st", "[ordinal] number 21 ;\n"},
      {"abc123", "abc/EXL\n[verbatim] verbatim \"123\" ;\n"},
      // Measures: unit symbols to their keys.
      {"1.5 kg",
       "[measure] fraction \"5\" ; number 1 ; text \"1.5 kg\" ; units "
       "\"kg\" ;\n"},
      // A minus sign belongs to the measure.
      {"-5°C",
       "[measure] fraction \"\" ; number -5 ; text \"-5°C\" ; units "
       "\"degree_celsius\" ;\n"},
      {"100 km/h",
       "[measure] fraction \"\" ; number 100 ; text \"100 km/h\" ; units "
       "\"kph\" ;\n"},
      // The parser accepts a range only between items of one class.
      {"1-5 MB",
       "[cardinal] number 1 ;\n-/PUNCT\n[measure] fraction \"\" ; number 5 "
       "; text \"5 MB\" ; units \"mb\" ;\n"},
      {"555-1234",
       "[telephone] part.0.number 555 ; part.0.zeros 0 ; part.1.number 1234 "
       "; part.1.zeros 0 ; phone_number \"555-1234\" ; style \"s1\" ;\n"},
      // Ranges: numbers of one class or listed words on both sides; other
      // dashes stay punctuation.
      {"Monday-Friday",
       "Monday/WORD\n[range] connector \"to\" ;\nFriday/WORD\n"},
      {"well-known", "well/WORD\n-/PUNCT\nknown/WORD\n"},
      {"1990 - 2000",
       "[cardinal] number 1990 ;\n-/PUNCT\n[cardinal] number 2000 ;\n"},
      // Letter sequences: plural letters, forced ones, known words.
      {"PCs", "[lseq] letters \"PC\" ; plural \"s\" ;\n"},
      {"US", "[lseq] letters \"US\" ; plural \"\" ;\n"},
      {"BBC", "[lseq] letters \"BBC\" ; plural \"\" ;\n"},
      {"World War II",
       "World/WORD\nWar/WORD\n[cardinal] number 2 ; possessive false ; "
       "roman_numeral \"II\" ;\n"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<SynthesisOutput> output = Run(c.text);
    ASSERT_NE(output->utterance_, nullptr);
    EXPECT_EQ(Items(*output), c.items) << c.text;
  }
}

// Hostile text: every module finishes and every token is accounted for.
TEST_F(EnUsClassesTest, HostileText) {
  std::string commas;
  for (int i = 0; i < 1000; ++i) commas += "1,";
  std::string big;
  while (big.size() < 64 * 1024) big += "On 3/14/2025 it cost $1,234.50. ";
  const struct {
    std::string text;
    const char* first_item;  // The first line of the items.
  } cases[] = {
      // Too long for a number: read digit by digit.
      {std::string(10000, '7'), "[verbatim] verbatim \"777"},
      {std::string(1000, ','), ",/PUNCT"},
      {commas, "[cardinal] number 1 ;"},
      {"$$$", "$/PUNCT"},
      {"1/0/0", "[cardinal] number 1 ;"},
      // Bytes that are no UTF-8 become replacement characters.
      {"\xff\xfe 5 \xc3", "\xEF\xBF\xBD/PUNCT"},
      {big, "On/WORD"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<SynthesisOutput> output = Run(c.text);
    ASSERT_NE(output->utterance_, nullptr);
    const std::string items = Items(*output);
    EXPECT_EQ(items.substr(0, items.find('\n')).substr(0, strlen(c.first_item)),
              c.first_item)
        << c.text.substr(0, 40);
  }
}

}  // namespace
}  // namespace tavo
}  // namespace speech
