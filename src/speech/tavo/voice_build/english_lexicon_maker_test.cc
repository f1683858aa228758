// The English lexicon made from a fixture dictionary: word ids, variants,
// pronunciation text, the parameters the engine reads, the compressed form
// and bad input.

#include "speech/tavo/voice_build/english_lexicon_maker.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/compressed_lexicon_file.h"
#include "speech/tavo/engine/phonology/lexicon/marisa_lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/marisa_lexicon_builder.h"
#include "speech/tavo/engine/phonology/phonotactics/phonotactics.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes_test_util.h"
#include "speech/tavo/engine/synthesizer/linguistic_builder.h"
#include "speech/tavo/engine/testing/utterance_builder.h"
#include "speech/tavo/voice_build/cmudict.h"
#include "speech/tavo/voice_build/voice_build_test_util.h"

namespace speech {
namespace tavo {
namespace {

using testing_util::BuildUtterance;
using testing_util::Fixture;
using testing_util::LoadParamsText;

// Each test gets a maker fed the fixture dictionary and all three fixture lists, made, with its
// lexicon text loaded into combined_.
class EnglishLexiconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The capture stays open through SetUp, so list_errors_ holds the parse errors too, ahead of
    // the list errors.
    LogCapture capture;
    ASSERT_TRUE(ParseCmudict(Fixture("cmudict_fixture.out"), "fixture",
                             EnglishLexiconMaker::Phones(), &entries_,
                             &skipped_));
    parse_errors_ = capture.Texts(Error);
    maker_.AddDictionary(entries_);
    maker_.ReadFixedIds(Fixture("en-us/fixed_word_ids.txt"), "fixed");
    maker_.ReadFunctionWords(Fixture("en-us/function_words.txt"), "function");
    maker_.ReadContractions(Fixture("en-us/contractions.txt"), "contractions");
    list_errors_ = capture.Texts(Error);
    ASSERT_TRUE(maker_.Make());
    std::string binary;
    ASSERT_TRUE(LoadCombinedLexiconText(maker_.LexiconText(), "made", "test",
                                        &binary, &combined_));
  }

  std::vector<DictEntry> entries_;
  int skipped_ = 0;
  std::vector<std::string> parse_errors_, list_errors_;
  // Threshold 1: every onset or coda seen once, with its suffixes, is listed.
  EnglishLexiconMaker maker_{1};
  CombinedLexicon combined_;
};

TEST_F(EnglishLexiconTest, BadDictionaryLinesAreReportedWithTheirLine) {
  EXPECT_EQ(skipped_, 2);
  ASSERT_EQ(parse_errors_.size(), 2u);
  EXPECT_NE(parse_errors_[0].find("fixture:13:"), std::string::npos)
      << parse_errors_[0];
  EXPECT_NE(parse_errors_[1].find("fixture:16: unknown phone \"q\""),
            std::string::npos)
      << parse_errors_[1];
  EXPECT_EQ(maker_.counts().dictionary_entries, 13);
}

TEST_F(EnglishLexiconTest, BadListLinesAreSkipped) {
  // "bad id : ey1" and the unknown phone of "zz_letter".
  EXPECT_EQ(maker_.counts().bad_lines, 2);
  // Indices 2 and 3 follow the two parse errors captured earlier.
  ASSERT_EQ(list_errors_.size(), 4u);  // two parse errors first
  EXPECT_NE(list_errors_[2].find("fixed:9:"), std::string::npos);
  EXPECT_NE(list_errors_[3].find("fixed:10:"), std::string::npos);
  // A skipped line leaves no word behind.
  EXPECT_FALSE(combined_.Contains("zz_letter"));
}

TEST_F(EnglishLexiconTest, OneIdPerSpellingWithVariantsInFileOrder) {
  struct Case {
    const char* spelling;
    std::vector<std::string> ids;
    std::vector<std::string> prons;
  };
  const Case kCases[] = {
      // Capitals fold into the lower-case spelling; repeats are dropped.
      {"read", {"read"}, {"r iy1 d", "r eh1 d"}},
      {"agha", {"agha"}, {"aa1 . g ax0"}},
      {"a", {"a"}, {"ax0", "ey1"}},
      // A vowel-less syllable carries its stress on its last phone.
      {"chasm", {"chasm"}, {"k ae1 . z m0"}},
      {"hundred", {"hundred"}, {"hh ah1 n . d r ax0 d"}},
      // Listed ids are indexed under themselves only.
      {"a_letter", {"a_letter"}, {"ey1"}},
      {"a's_letter", {"a's_letter"}, {"ey1 z"}},
      {"uno", {"uno"}, {"w ah1 n"}},
      {"o'clock", {"o'clock"}, {"ax0 . k l aa1 k"}},
      {"don't", {"don't"}, {"d ow1 n t"}},
      {"Read", {}, {}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(combined_.WordIdsFromSpelling(c.spelling), c.ids) << c.spelling;
    if (c.ids.empty()) continue;
    EXPECT_EQ(combined_.AllProns(c.ids[0]), c.prons) << c.spelling;
  }
  EXPECT_EQ(combined_.Syntax("the"), LexiconProto::Entry::FUNCTION);
  EXPECT_EQ(combined_.Syntax("read"), LexiconProto::Entry::CONTENT);
  // read and a are the fixture's only spellings with more than one variant.
  EXPECT_EQ(maker_.counts().words_with_variants, 2);
}

TEST_F(EnglishLexiconTest, FixedIdsAndG2pPairs) {
  const std::set<std::string> fixed = maker_.FixedIds();
  // Function words, listed fixed ids and sil.
  for (const char* id :
       {"a", "the", "hundred", "one", "a_letter", "uno", "o'clock", "sil"}) {
    EXPECT_EQ(fixed.count(id), 1u) << id;
  }
  // read is a plain dictionary word and don't a contraction; neither list makes ids fixed.
  EXPECT_EQ(fixed.count("read"), 0u);
  EXPECT_EQ(fixed.count("don't"), 0u);
  // Only a-z spellings, the first pronunciation, plain phones.
  EXPECT_EQ(maker_.G2pPairsText(),
            "a\tax\n"
            "agha\taa g ax\n"
            "chasm\tk ae z m\n"
            "hundred\thh ah n d r ax d\n"
            "one\tw ah n\n"
            "phone\tf ow n\n"
            "read\tr iy d\n"
            "strengths\ts t r eh ng k th s\n"
            "the\tdh ax\n"
            "xylophone\tz ay l ax f ow n\n");
}

TEST_F(EnglishLexiconTest, ParamsPassTheEngineReaders) {
  TreeMap params;
  ASSERT_TRUE(LoadParamsText(maker_.ParamsText(), &params));
  Phonotactics phonotactics;
  ASSERT_TRUE(phonotactics.Init(&params));
  // Both maxima come from "strengths", whose onset is s t r and coda ng k th s.
  EXPECT_EQ(phonotactics.max_onset_, 3);  // s t r
  EXPECT_EQ(phonotactics.max_coda_, 4);   // ng k th s
  EXPECT_TRUE(phonotactics.LegalCluster({"s", "t", "r"}, "onset"));
  // The syllabifier tests a cluster from its end: suffixes are legal too.
  EXPECT_TRUE(phonotactics.LegalCluster({"t", "r"}, "onset"));
  EXPECT_TRUE(phonotactics.LegalCluster({"th", "s"}, "coda"));
  // ng k is a prefix of ng k th s, not a suffix, so it is never counted; t s likewise fits no
  // onset seen.
  EXPECT_FALSE(phonotactics.LegalCluster({"ng", "k"}, "coda"));
  EXPECT_FALSE(phonotactics.LegalCluster({"t", "s"}, "onset"));
  EXPECT_TRUE(phonotactics.LegalCluster({"n"}, "coda"));
  EXPECT_EQ(phonotactics.schwa_vowels_, std::set<std::string>{"ax"});
  EXPECT_EQ(phonotactics.full_vowels_.count("ax"), 0u);
  EXPECT_EQ(phonotactics.full_vowels_.count("aa"), 1u);
  EXPECT_EQ(phonotactics.function_words_, (std::set<std::string>{"a", "the"}));
  LinguisticAttributes attributes;
  ASSERT_TRUE(attributes.Init(params));
  EXPECT_TRUE(attributes.IsVowel("ax"));
  EXPECT_FALSE(attributes.IsVowel("k"));
  EXPECT_TRUE(attributes.InList("the", "word_type", true));
  // 40 phones from Phones() plus sil.
  EXPECT_EQ(attributes.phone_mapping().size(), 41);  // 40 phones and sil
}

TEST_F(EnglishLexiconTest, ClusterThresholdDropsRareClusters) {
  // Threshold 2: only clusters counted at least twice, suffixes included, remain.
  EnglishLexiconMaker strict(2);
  strict.AddDictionary(entries_);
  strict.ReadFunctionWords(Fixture("en-us/function_words.txt"), "function");
  ASSERT_TRUE(strict.Make());
  TreeMap params;
  ASSERT_TRUE(LoadParamsText(strict.ParamsText(), &params));
  Phonotactics phonotactics;
  ASSERT_TRUE(phonotactics.Init(&params));
  // Only r (read, read) and f (phone, xylophone) and n twice.
  EXPECT_EQ(phonotactics.max_onset_, 1);
  EXPECT_TRUE(phonotactics.LegalCluster({"r"}, "onset"));
  EXPECT_FALSE(phonotactics.LegalCluster({"hh"}, "onset"));
}

TEST_F(EnglishLexiconTest, CompressedFormKeepsFixedIdsAndMatches) {
  MarisaLexiconBuilder::Options options;
  // Numeric ids for every word but the fixed ones.
  options.numeric_ids = true;
  options.fixed_ids = maker_.FixedIds();
  MarisaLexicon compressed;
  ASSERT_TRUE(MarisaLexiconBuilder::Build(combined_, options, &compressed));
  // The compressed lexicon must agree with the combined one it was built from.
  EXPECT_TRUE(compressed.CompareToOther(combined_));
  EXPECT_EQ(compressed.WordIdsFromSpelling("a_letter"),
            std::vector<std::string>{"a_letter"});
  EXPECT_EQ(compressed.WordIdsFromSpelling("hundred"),
            std::vector<std::string>{"hundred"});
  EXPECT_EQ(compressed.Pron("hundred", 0), "hh ah1 n . d r ax0 d");
  const std::vector<std::string> read = compressed.WordIdsFromSpelling("read");
  ASSERT_EQ(read.size(), 1u);
  // read is not fixed, so its id is all digits, yet both variants survive.
  EXPECT_EQ(read[0].find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(compressed.NumProns(read[0]), 2);
}

TEST_F(EnglishLexiconTest, HundredThroughTheLinguisticBuilder) {
  TreeMap params;
  ASSERT_TRUE(LoadParamsText(maker_.ParamsText(), &params));
  // The language, with the word's variant "0" set below, lets the builder ask for the "en-US.0"
  // pronunciation id.
  ASSERT_TRUE(LoadParamsText("language \"en-US\" ;\n", &params));
  LinguisticAttributes attributes;
  ASSERT_TRUE(attributes.Init(params));
  CombinedLexicon request;
  const LinguisticBuilder builder(&params, &combined_, &request, &attributes);
  std::unique_ptr<LinguisticUtterance> utt = BuildUtterance("hundred");
  ASSERT_NE(utt, nullptr);
  LinguisticItem* word = utt->words().head();
  ASSERT_TRUE(LoadParamsText("variant \"0\" ;", word));
  ASSERT_TRUE(builder.FillPronFromLexicon(utt.get(), word));
  std::vector<std::string> stresses, phones;
  // The loops stop at the last daughter instead of relying on next() to end at the parent's end.
  for (const LinguisticItem* syllable = word->first_daughter();
       syllable != nullptr; syllable = syllable->next()) {
    std::string stress;
    ASSERT_TRUE(syllable->contains("stress"));
    stresses.push_back(*(*syllable)["stress"]->sval);
    for (const LinguisticItem* segment = syllable->first_daughter();
         segment != nullptr; segment = segment->next()) {
      phones.push_back(*(*segment)["name"]->sval);
      if (segment == syllable->last_daughter()) break;
    }
    if (syllable == word->last_daughter()) break;
  }
  // One stress per syllable; the phone names carry no digits.
  EXPECT_EQ(stresses, (std::vector<std::string>{"1", "0"}));
  EXPECT_EQ(phones,
            (std::vector<std::string>{"hh", "ah", "n", "d", "r", "ax", "d"}));
}

TEST(EnglishLexiconMakerTest, UnresolvedWordsFailTheLexicon) {
  std::vector<DictEntry> entries;
  int skipped = 0;
  ASSERT_TRUE(ParseCmudict("MNCL\n(\"one\" nil (((w ah n) 1)))\n", "d",
                           EnglishLexiconMaker::Phones(), &entries, &skipped));
  struct Case {
    const char* fixed;
    const char* function;
    const char* contractions;
    const char* error;
  };
  const Case kCases[] = {
      {"two\n", "", "", "no dictionary spelling \"two\""},
      {"uno = two\n", "", "", "no dictionary spelling \"two\""},
      {"", "of in\n", "", "Function word \"of\" has no pronunciation"},
      {"", "", "can't = cannot\n", "no dictionary spelling \"cannot\""},
  };
  for (const Case& c : kCases) {
    // A fresh maker per case; the capture opens after reading, so errors[0] comes from Make.
    EnglishLexiconMaker maker(1);
    maker.AddDictionary(entries);
    maker.ReadFixedIds(c.fixed, "fixed");
    maker.ReadFunctionWords(c.function, "function");
    maker.ReadContractions(c.contractions, "contractions");
    LogCapture capture;
    EXPECT_FALSE(maker.Make()) << c.error;
    const std::vector<std::string> errors = capture.Texts(Error);
    ASSERT_FALSE(errors.empty()) << c.error;
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
  }
}

// Bad lines are skipped, not failures: names that would need quoting, an
// unknown category.
TEST(EnglishLexiconMakerTest, BadNamesAndCategoriesAreSkipped) {
  LogCapture capture;
  std::vector<DictEntry> entries;
  int skipped = 0;
  ASSERT_TRUE(ParseCmudict(
      "MNCL\n(\"new york\" nil (((n uw) 1)))\n(\"a\\\\b\" nil (((ey) 1)))\n"
      "(\"one\" nil (((w ah n) 1)))\n",
      "d", EnglishLexiconMaker::Phones(), &entries, &skipped));
  // "new york" (a space) and "a\b" (a backslash) are rejected by the parser.
  EXPECT_EQ(skipped, 2);
  ASSERT_EQ(entries.size(), 1u);
  EnglishLexiconMaker maker(1);
  maker.AddDictionary(entries);
  // a"b has a quote in its id, and o\ne a backslash in its spelling.
  maker.ReadFixedIds("a\"b : ey1\nx = o\\ne\n", "fixed");
  // o"ne has a quote; noun is no known category.
  maker.ReadFunctionWords("o\"ne det\none noun\n", "function");
  EXPECT_EQ(maker.counts().bad_lines, 4);
  // Make still succeeds: the bad lines are gone and the dictionary kept one entry.
  EXPECT_TRUE(maker.Make());
}

TEST(EnglishLexiconMakerTest, EmptyInputFails) {
  LogCapture capture;
  std::vector<DictEntry> entries;
  int skipped = 0;
  // Empty text fails, and so does an entry without the MNCL header line.
  EXPECT_FALSE(
      ParseCmudict("", "d", EnglishLexiconMaker::Phones(), &entries, &skipped));
  EXPECT_FALSE(ParseCmudict("(\"one\" nil (((w ah n) 1)))\n", "d",
                            EnglishLexiconMaker::Phones(), &entries, &skipped));
  ASSERT_TRUE(ParseCmudict("MNCL\n", "d", EnglishLexiconMaker::Phones(),
                           &entries, &skipped));
  EnglishLexiconMaker maker(1);
  maker.AddDictionary(entries);
  // The header alone parses but gives no entries, so Make reports an empty dictionary.
  EXPECT_FALSE(maker.Make());
}

}  // namespace
}  // namespace tavo
}  // namespace speech
