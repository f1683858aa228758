/*
 * Tests the reading side of MarisaLexicon on a small five-word lexicon, compressed once with fixed
 * word ids and once with numeric ones. The fixture builds both byte strings for each test, and
 * Loaded reloads them through LexiconLoader from mapped bytes. Several tests split the compressed
 * bytes into their seven blocks, replace one, and join them again. This reaches states the builder
 * never writes: both spelling tries filled, gaps in index keys, and phone bytes that resolve to no
 * symbol. The rest pin down variant splitting, variant-id parsing, containment, logging for
 * unsupported calls and out-of-range ids, and comparison against combined lexicons.
 */
#include "speech/tavo/engine/phonology/lexicon/marisa_lexicon.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/marisa_key_value_trie.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_loader.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_test_util.h"

namespace speech {
namespace tavo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// One entry line of the text form.
std::string Entry(const std::string& id, const std::vector<std::string>& prons,
                  const std::vector<std::string>& spellings) {
  // Builds one text entry. Pronunciation ids are "en." plus the index; the compressed form does
  // not keep them, as AllPronsMap shows later.
  std::string line = "w { id: \"" + id + "\" ";
  for (size_t i = 0; i < prons.size(); ++i) {
    line +=
        "p { id: \"en." + std::to_string(i) + "\" v: \"" + prons[i] + "\" } ";
  }
  for (size_t i = 0; i < spellings.size(); ++i) {
    line +=
        "s { id: \"" + std::to_string(i) + "\" v: \"" + spellings[i] + "\" } ";
  }
  return line + "c: \"\" }\n";
}

std::string SmallLexiconText() {
  // w_cat and w_cat2 share the phones "k ae t" and the spelling "cat", so with numeric ids they
  // collapse to one id. w_cat also has a second spelling, "kat", and w_dog has no spelling at all.
  return Entry("w_two", {"a b", "c d"}, {"two"}) +
         Entry("w_four", {"a", "b", "c", "d e"}, {"four"}) +
         Entry("w_cat", {"k ae t"}, {"cat", "kat"}) +
         Entry("w_cat2", {"k ae t"}, {"cat"}) + Entry("w_dog", {"d o g"}, {});
}

// A lexicon loaded through the loader from bytes laid out as in a mapped
// file; keeps the bytes alive.
class Loaded {
 public:
  // bytes_ is declared before lexicon_, so it is constructed first and outlives the lexicon that
  // reads from it.
  explicit Loaded(const std::string& bytes) : bytes_(bytes) {
    lexicon_.reset(LexiconLoader::Load(bytes_.resource()));
  }
  const Lexicon* operator->() const { return lexicon_.get(); }
  const MarisaLexicon& marisa() const {
    // Valid only when the loader returned a MarisaLexicon; callers check ok() first.
    return static_cast<const MarisaLexicon&>(*lexicon_);
  }
  bool ok() const { return lexicon_ != nullptr; }

 private:
  MappedBytes bytes_;
  std::unique_ptr<Lexicon> lexicon_;
};

class MarisaLexiconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    combined_ = CombinedFromEntries(SmallLexiconText());
    ASSERT_NE(combined_, nullptr);
    // Default options, so word ids stay fixed.
    fixed_bytes_ = CompressedBytes(*combined_);
    MarisaLexiconBuilder::Options numeric;
    numeric.numeric_ids = true;
    numeric_bytes_ = CompressedBytes(*combined_, numeric);
    ASSERT_FALSE(fixed_bytes_.empty());
    ASSERT_FALSE(numeric_bytes_.empty());
  }
  std::unique_ptr<CombinedLexicon> combined_;
  std::string fixed_bytes_;
  std::string numeric_bytes_;
};

TEST(MarisaLexiconSilenceTest, AnswersSilWithoutTries) {
  MarisaLexicon empty;
  LogCapture log;
  EXPECT_EQ(empty.type_, 4);
  // "sil" answers for any variant number, and without logging, even though no trie was loaded. It
  // is not reachable by spelling.
  EXPECT_THAT(empty.PronAsVector("sil", 3), ElementsAre("sil"));
  EXPECT_EQ(empty.NumProns("sil"), 1);
  EXPECT_THAT(empty.AllProns("sil"), ElementsAre("sil"));
  EXPECT_TRUE(empty.Contains("sil"));
  EXPECT_FALSE(empty.Contains(""));
  EXPECT_THAT(empty.WordIdsFromSpelling("sil"), IsEmpty());
  EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(MarisaLexiconTest, SplitsVariantsAtTheSeparator) {
  Loaded lex(fixed_bytes_);
  ASSERT_TRUE(lex.ok());
  EXPECT_THAT(lex->PronAsVector("w_two", 0), ElementsAre("a", "b"));
  // With the third argument false, the trailing separator of variant 0 is kept; the last variant
  // has none.
  EXPECT_THAT(lex.marisa().PronAsVector("w_two", 0, false),
              ElementsAre("a", "b", "|"));
  EXPECT_THAT(lex.marisa().PronAsVector("w_two", 1, false),
              ElementsAre("c", "d"));
  EXPECT_THAT(lex->PronAsVector("w_two", 1), ElementsAre("c", "d"));
  EXPECT_EQ(lex->NumProns("w_two"), 2);
  EXPECT_THAT(lex->AllProns("w_two"), ElementsAre("a b", "c d"));
  EXPECT_THAT(lex->AllPronsMap("w_two"),
              ElementsAre(Pair("0", "a b"), Pair("1", "c d")));
  EXPECT_EQ(lex->Pron("w_two", 1), "c d");

  LogCapture log;
  // Each invalid variant logs once from PronAsVector and once from Pron, four lines in all.
  // Entries 0 and 2 come from PronAsVector.
  for (const int variant : {2, -1}) {
    EXPECT_THAT(lex->PronAsVector("w_two", variant), IsEmpty());
    EXPECT_EQ(lex->Pron("w_two", variant), "");
  }
  ASSERT_EQ(log.lines().size(), 4u);
  // The logged word ID is the numeric pronunciation key, even though this lexicon uses fixed ids.
  EXPECT_THAT(log.lines()[0].text,
              ::testing::MatchesRegex("word ID \"[0-9]+\": Invalid variant ID "
                                      "2 specified \\(overall 2 variants "
                                      "found\\)!"));
  EXPECT_THAT(log.lines()[2].text,
              ::testing::MatchesRegex("word ID \"[0-9]+\": Invalid variant ID "
                                      "-1 specified \\(overall 2 variants "
                                      "found\\)!"));
}

TEST_F(MarisaLexiconTest, CountsEveryVariant) {
  Loaded lex(fixed_bytes_);
  ASSERT_TRUE(lex.ok());
  EXPECT_EQ(lex->NumProns("w_four"), 4);
  EXPECT_THAT(lex->AllProns("w_four"), ElementsAre("a", "b", "c", "d e"));
  EXPECT_EQ(lex->Pron("w_four", 3), "d e");
  EXPECT_TRUE(lex->CompareToOther(*combined_));
}

TEST_F(MarisaLexiconTest, PronMapReadsTheIdAsAVariantNumber) {
  Loaded lex(fixed_bytes_);
  ASSERT_TRUE(lex.ok());
  struct Case {
    const char* pron_id;
    const char* expected;
  };
  const Case kCases[] = {
      {"x", "a"}, {"", "a"}, {"2", "c"}, {"3abc", "d e"}, {" 1", "b"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(lex->PronMap("w_four", c.pron_id), c.expected) << c.pron_id;
  }
  EXPECT_THAT(lex->PronAsVectorMap("w_four", "1"), IsEmpty());  // Base.
}

TEST_F(MarisaLexiconTest, WordIdsAndContainment) {
  // Both storage modes must give the same answers, apart from the ids themselves.
  for (const std::string* bytes : {&fixed_bytes_, &numeric_bytes_}) {
    Loaded lex(*bytes);
    ASSERT_TRUE(lex.ok());
    LogCapture log;
    const std::vector<std::string> cats = lex->WordIdsFromSpelling("cat");
    ASSERT_EQ(cats.size(), 2u);
    // "kat" belongs only to w_cat, the first of the two "cat" words.
    EXPECT_THAT(lex->WordIdsFromSpelling("kat"), ElementsAre(cats[0]));
    if (bytes == &fixed_bytes_) {
      EXPECT_THAT(cats, ElementsAre("w_cat", "w_cat2"));
    } else {
      // Same pronunciation, same numeric id.
      EXPECT_EQ(cats[0], cats[1]);
      EXPECT_THAT(cats[0], ::testing::MatchesRegex("[0-9]+"));
    }
    EXPECT_TRUE(lex->Contains(cats[1]));
    // Once the word exists, any pronunciation id is accepted.
    EXPECT_TRUE(lex->ContainsPron(cats[1], "anything"));
    // A prefix of a spelling is not itself a spelling. "dog" finds nothing because w_dog lists no
    // spelling.
    EXPECT_THAT(lex->WordIdsFromSpelling("ca"), IsEmpty());
    EXPECT_THAT(lex->WordIdsFromSpelling("dog"), IsEmpty());
    EXPECT_FALSE(lex->IsValidSpelling("ca"));
    // Absent fixed ids are silent.
    EXPECT_FALSE(lex->Contains("w_absent"));
    EXPECT_FALSE(lex->ContainsPron("w_absent", ""));
    EXPECT_EQ(lex->NumProns("w_absent"), 0);
    EXPECT_THAT(lex->AllProns("w_absent"), IsEmpty());
    EXPECT_FALSE(lex->Contains(""));
    EXPECT_THAT(log.lines(), IsEmpty());
    EXPECT_TRUE(lex->CompareToOther(*combined_));
  }
}

TEST_F(MarisaLexiconTest, NumericIdsOutOfRangeAreErrors) {
  Loaded lex(numeric_bytes_);
  ASSERT_TRUE(lex.ok());
  LogCapture log;
  // 999 is beyond the key ids of this five-word lexicon, 4294967296 is one past the uint32 range,
  // and the last id exceeds any 64-bit integer. Each logs one error, and NumProns("999") logs a
  // fourth.
  EXPECT_FALSE(lex->Contains("999"));
  EXPECT_FALSE(lex->Contains("4294967296"));
  EXPECT_FALSE(lex->Contains("99999999999999999999999"));
  EXPECT_EQ(lex->NumProns("999"), 0);
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Failed to restore key for word ID \"999\"",
                          "4 Failed to restore key for word ID \"4294967296\"",
                          "4 Failed to restore key for word ID "
                          "\"99999999999999999999999\"",
                          "4 Failed to restore key for word ID \"999\""));
}

TEST_F(MarisaLexiconTest, FixedWordIdsWinOverNumericOnes) {
  CompressedParts fixed = SplitCompressed(fixed_bytes_);
  const CompressedParts numeric = SplitCompressed(numeric_bytes_);
  ASSERT_EQ(fixed.blocks.size(), 7u);
  ASSERT_EQ(numeric.blocks.size(), 7u);
  // Both spelling tries filled: the fixed one answers.
  fixed.blocks[0] = numeric.blocks[0];
  Loaded lex(fixed.Join());
  ASSERT_TRUE(lex.ok());
  EXPECT_THAT(lex->WordIdsFromSpelling("cat"), ElementsAre("w_cat", "w_cat2"));
}

TEST_F(MarisaLexiconTest, SpellingIndexesStopAtTheFirstGap) {
  CompressedParts parts = SplitCompressed(numeric_bytes_);
  ASSERT_EQ(parts.blocks.size(), 7u);
  // Index keys are read as gap0, gap1 and so on until one is missing. gap1 is absent, so gap2 is
  // never reached, and gap1x does not count as gap1.
  parts.blocks[0] = KeyValueBlock({{"gap0", 0}, {"gap2", 1}, {"gap1x", 1}});
  Loaded lex(parts.Join());
  ASSERT_TRUE(lex.ok());
  // The stored value 0 comes back as the id "0".
  EXPECT_THAT(lex->WordIdsFromSpelling("gap"), ElementsAre("0"));
}

TEST_F(MarisaLexiconTest, PrunedSpellingsAreValidWithoutWordIds) {
  MarisaLexiconBuilder::Options options;
  options.pruned_spellings = {"pruned", "zzz"};
  Loaded lex(CompressedBytes(*combined_, options));
  ASSERT_TRUE(lex.ok());
  EXPECT_TRUE(lex->IsValidSpelling("pruned"));
  EXPECT_THAT(lex->WordIdsFromSpelling("pruned"), IsEmpty());
  EXPECT_TRUE(lex->IsValidSpelling("cat"));
  // Lookup is exact: a prefix of a pruned spelling is not valid.
  EXPECT_FALSE(lex->IsValidSpelling("prune"));
  Loaded without(fixed_bytes_);
  EXPECT_FALSE(without->IsValidSpelling("pruned"));
}

TEST_F(MarisaLexiconTest, UnsupportedOperationsLogAndAnswerEmpty) {
  Loaded lex(fixed_bytes_);
  ASSERT_TRUE(lex.ok());
  Lexicon* mutable_lexicon = const_cast<Lexicon*>(lex.operator->());
  LogCapture log;
  // The first nine calls each log once, in call order. AllSpellingsMap, SpellingMap and Clear log
  // nothing, and pronunciations survive Clear.
  EXPECT_THAT(lex->AllSpellings("w_cat"), IsEmpty());
  EXPECT_EQ(lex->Spelling("w_cat", 0), "");
  EXPECT_THAT(lex->AllWordIds(), IsEmpty());
  EXPECT_THAT(lex->AllSpellings(), IsEmpty());
  EXPECT_EQ(lex->Size(), 0);
  EXPECT_EQ(lex->ToString("w_cat"), "");
  EXPECT_EQ(lex->Syntax("w_cat"), LexiconProto::Entry::UNSPECIFIED);
  EXPECT_EQ(lex->Comment("w_cat"), "");
  EXPECT_THAT(lex->FindHomographs(), IsEmpty());
  EXPECT_THAT(lex->AllSpellingsMap("w_cat"), IsEmpty());
  EXPECT_EQ(lex->SpellingMap("w_cat", "0"), "");
  mutable_lexicon->Clear();  // Does nothing.
  EXPECT_EQ(lex->Pron("w_cat", 0), "k ae t");
  const std::string unsupported =
      "4 Operation not supported by this type of lexicon";
  const std::string currently =
      "4 Operation (currently) not supported by this type of lexicon";
  EXPECT_THAT(log.Summary(),
              ElementsAre(unsupported, unsupported, currently, currently,
                          unsupported, unsupported,
                          "3 Syntax field not available for this type of "
                          "lexicon",
                          "3 Comment field not available for this type of "
                          "lexicon",
                          "4 FindHomographs not defined for this lexicon "
                          "type"));
}

TEST_F(MarisaLexiconTest, ComparesAgainstCombinedLexiconsOnly) {
  Loaded lex(fixed_bytes_);
  Loaded other(numeric_bytes_);
  ASSERT_TRUE(lex.ok());
  LogCapture log;
  // Two compressed lexicons are not compared: the call logs a warning and returns true.
  EXPECT_TRUE(lex->CompareToOther(*other.operator->()));
  EXPECT_THAT(log.Summary(),
              ElementsAre("3 Can only compare spelling-only lexicon against "
                          "combined lexicon!"));

  struct Case {
    std::string text;
    const char* error;
  };
  const Case kCases[] = {
      {SmallLexiconText() + Entry("w_cat3", {"k ae t"}, {"cat"}),
       "Spelling \"cat\": Mismatching number of word IDs: 3 in combined lex "
       "and 2 in compressed"},
      {Entry("w_two", {"a b", "c d", "e"}, {"two"}),
       "word ID \"w_two\": Mismatching number of pronunciations (original: 3 "
       "vs. compressed: 2)!"},
      {Entry("w_two", {"a b", "c"}, {"two"}),
       "word ID \"w_two\", variant 1: Mismatching number of phones "
       "(original: 1 vs. compressed: 2)!"},
      {Entry("w_two", {"a x", "c d"}, {"two"}),
       "word ID \"w_two\", variant 0: Mismatching phones (original: x vs. "
       "compressed: b)!"},
  };
  for (const Case& c : kCases) {
    std::unique_ptr<CombinedLexicon> changed = CombinedFromEntries(c.text);
    log.Clear();
    EXPECT_FALSE(lex->CompareToOther(*changed));
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back().text, c.error);
  }
}

TEST_F(MarisaLexiconTest, PhoneBytesThatResolveNoSymbolAreErrors) {
  CompressedParts parts = SplitCompressed(numeric_bytes_);
  ASSERT_EQ(parts.blocks.size(), 7u);
  // A pronunciation key with a byte of 128 or more, one with a code beyond
  // the phone mapping.
  parts.blocks[3] = DictionaryBlock({std::string("\x01\x80", 2), "\x7f"});
  // The spellings point at key ids 0 and 1, which reach the two replaced keys in whatever order
  // the dictionary numbers them.
  parts.blocks[0] = KeyValueBlock({{"x0", 0}, {"y0", 1}});
  Loaded lex(parts.Join());
  ASSERT_TRUE(lex.ok());
  LogCapture log;
  for (const char* spelling : {"x", "y"}) {
    const std::vector<std::string> ids = lex->WordIdsFromSpelling(spelling);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_THAT(lex->PronAsVector(ids[0], 0), IsEmpty());
    EXPECT_EQ(lex->NumProns(ids[0]), 0);
    EXPECT_THAT(lex->AllProns(ids[0]), IsEmpty());
  }
  ASSERT_FALSE(log.lines().empty());
  bool negative = false;
  for (const LogCapture::Line& line : log.lines()) {
    // Both failures, including the code beyond the mapping, log at Error level.
    EXPECT_EQ(line.level, Error);
    // A byte of 0x80 read through a signed char shows as -128, and that message must be among the
    // errors.
    negative |= line.text == "Failed to restore key ID \"-128\" in the trie";
  }
  EXPECT_TRUE(negative);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
