/*
 * Exercises CombinedLexicon through a fixture lexicon that is written as text, converted to the
 * binary form and loaded, so every query runs on data that passed Load and its spacing
 * normalisation. The fixture tests check pronunciation, spelling and homograph queries, the
 * substring matching of pronunciation ids, logging on bad variants and on an invalidated index,
 * and how Add replaces an entry. Free-standing tests build small lexicons from entry text to trace
 * Filter's reordering and warnings, feed Load broken or duplicate-laden bytes, and pin the exact
 * text Save writes. One of them saves and reloads, and the reload must reproduce the same proto
 * and text. Log expectations go through LogCapture, whose summary lines start with the level
 * digit: 2 for Info, 3 for Warn and 4 for Error.
 */
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_test_util.h"

namespace speech {
namespace tavo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

class CombinedLexiconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a fresh lexicon, so tests that mutate it with Add, Clear or MakeSpellingIndex
    // do not affect the others.
    lexicon_ = LoadCombined(TextToBinary(FixtureText()));
    ASSERT_NE(lexicon_, nullptr);
  }
  std::unique_ptr<CombinedLexicon> lexicon_;
};

TEST_F(CombinedLexiconTest, PronunciationQueries) {
  const CombinedLexicon& lex = *lexicon_;
  EXPECT_EQ(lex.type_, 0);
  EXPECT_EQ(lex.Size(), 35);
  EXPECT_TRUE(lex.Contains("route_n"));
  EXPECT_FALSE(lex.Contains("route"));
  EXPECT_EQ(lex.NumProns("route_n"), 4);
  EXPECT_EQ(lex.NumProns("absent"), 0);
  // Variants are positions, so index 3 is the fourth pronunciation of route_n.
  EXPECT_EQ(lex.Pron("route_n", 3), "r ao1 t");
  // PronMap compares ids exactly, unlike ContainsPron, so the prefix "en" on the next line finds
  // nothing.
  EXPECT_EQ(lex.PronMap("route_n", "en-us.1"), "r aw1 t");
  EXPECT_EQ(lex.PronMap("route_n", "en"), "");
  EXPECT_THAT(lex.PronAsVector("tomato_n", 1),
              ElementsAre("t", "ax", ".", "m", "aa1", ".", "t", "ow"));
  EXPECT_THAT(lex.AllProns("the_det"), ElementsAre("dh ax", "dh iy1"));
  // The map is ordered by pronunciation id, not by position in the entry.
  EXPECT_THAT(lex.AllPronsMap("a_det"),
              ElementsAre(Pair("en-us", "ax"), Pair("en-us.1", "ey1")));
  EXPECT_EQ(lex.Syntax("strasse_n"), LexiconProto::Entry::PLACE);
  EXPECT_EQ(lex.Syntax("hello_i"), LexiconProto::Entry::UNSPECIFIED);
  // The quote and backslash survive as plain characters after the trip through text and binary
  // form.
  EXPECT_EQ(lex.Comment("hello_i"), "quotes \" and \\ kept");
  EXPECT_EQ(lex.Comment("absent"), "");
}

TEST_F(CombinedLexiconTest, SpellingQueries) {
  const CombinedLexicon& lex = *lexicon_;
  // AllSpellings keeps the entry's own order, while the map below is ordered by spelling id.
  EXPECT_THAT(lex.AllSpellings("cafe_n"), ElementsAre("café", "cafe"));
  EXPECT_THAT(lex.AllSpellingsMap("cafe_n"),
              ElementsAre(Pair("s0", "café"), Pair("s1", "cafe")));
  EXPECT_EQ(lex.Spelling("cafe_n", 0), "");
  // Sorted and unique, whatever the entry order.
  EXPECT_THAT(lex.WordIdsFromSpelling("bass"),
              ElementsAre("bass_fish", "bass_music", "bass_name"));
  // Non-ASCII spellings are exact keys as well.
  EXPECT_THAT(lex.WordIdsFromSpelling("東京"), ElementsAre("tokyo_p"));
  // Only exact spellings match, so a shorter or differently cased form finds nothing.
  EXPECT_THAT(lex.WordIdsFromSpelling("Bas"), IsEmpty());
  // The expectations show that case matters for spelling validity too.
  EXPECT_TRUE(lex.IsValidSpelling("Zürich"));
  EXPECT_FALSE(lex.IsValidSpelling("zürich"));
  const std::vector<std::string> spellings = lex.AllSpellings();
  // The list across all entries is sorted, and a spelling shared by two entries appears once.
  EXPECT_TRUE(std::is_sorted(spellings.begin(), spellings.end()));
  EXPECT_EQ(std::count(spellings.begin(), spellings.end(), "mister"), 1);
  // AllWordIds follows entry order, so the fixture's first entry comes first.
  EXPECT_EQ(lex.AllWordIds().front(), "sil");

  const auto homographs = lex.FindHomographs();
  // read, Read, lead, bass, live, wind, tear, mister (not Bass).
  EXPECT_EQ(homographs.size(), 8u);
  EXPECT_THAT(homographs.at("read"), ElementsAre("read_past", "read_present"));
  EXPECT_THAT(homographs.at("mister"), ElementsAre("mister_n", "mr_abbr"));
  EXPECT_EQ(homographs.count("Bass"), 0u);
}

TEST_F(CombinedLexiconTest, ContainsPronMatchesSubstringsOfIds) {
  struct Case {
    const char* word;
    const char* pron_id;
    bool expected;
  };
  // Every case goes through FindEntry first, so an unknown word gives false even for the empty
  // pron_id. An empty pron_id matches any word that has a pronunciation.
  const Case kCases[] = {
      {"route_n", "en-au", true}, {"route_n", "au", true},
      {"route_n", ".", true},     {"route_n", "", true},
      {"route_n", "fr", false},   {"absent", "", false},
      {"cat_n", "us.1", false},
  };
  for (const Case& c : kCases) {
    // The streamed word and id label any failing case.
    EXPECT_EQ(lexicon_->ContainsPron(c.word, c.pron_id), c.expected)
        << c.word << " " << c.pron_id;
  }
}

TEST_F(CombinedLexiconTest, PronunciationSpacingIsNormalised) {
  // Whatever spacing the fixture gave these pronunciations, Load has already collapsed it to
  // single spaces.
  EXPECT_EQ(lexicon_->Pron("spacey_n", 0), "s p ey1 s iy");
  EXPECT_THAT(lexicon_->PronAsVector("tabs_n", 0),
              ElementsAre("t", "ae1", "b", "z"));
  LexiconProto::Entry entry;
  entry.set_id("added");
  entry.set_c("");
  auto* pron = entry.add_p();
  pron->set_id("en-us");
  pron->set_v("   x  y ");
  // Add rebuilds the word-id index, which respaces the new entry's pronunciation too.
  lexicon_->Add(entry);
  EXPECT_EQ(lexicon_->Pron("added", 0), "x y");
}

TEST_F(CombinedLexiconTest, BadVariantsLogAndAnswerEmpty) {
  LogCapture log;
  // cat_n has one pronunciation, so 1 and -1 are both out of range, and PronAsVector logs through
  // Pron. An unknown word logs nothing, which is why only two lines are expected.
  EXPECT_EQ(lexicon_->Pron("cat_n", 1), "");
  EXPECT_THAT(lexicon_->PronAsVector("cat_n", -1), IsEmpty());
  EXPECT_EQ(lexicon_->Pron("absent", 0), "");
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Variant '1' requested for 'cat_n': this only has "
                          "1 variants",
                          "4 Variant '-1' requested for 'cat_n': this only has "
                          "1 variants"));
}

TEST_F(CombinedLexiconTest, SpellingIndexBuiltTwiceStillAnswersEachIdOnce) {
  // SetUp's load already built the index once, so "tear" now lists each id twice;
  // WordIdsFromSpelling still answers each id once.
  lexicon_->MakeSpellingIndex();
  EXPECT_THAT(lexicon_->WordIdsFromSpelling("tear"),
              ElementsAre("tear_n", "tear_v"));
}

TEST(CombinedLexiconFilterTest, DropsByMovingTheLastPronunciationDown) {
  // Entry "w" has a foreign pronunciation in second place and "gone" has only a foreign one.
  // "kept" survives because "xen" contains "en".
  std::unique_ptr<CombinedLexicon> lex = CombinedFromEntries(
      "w { id: \"w\" p { id: \"en.A\" v: \"a\" } p { id: \"fr.B\" v: \"b\" } "
      "p { id: \"en.C\" v: \"c\" } p { id: \"en.D\" v: \"d\" } "
      "s { id: \"0\" v: \"w\" } c: \"\" }\n"
      "w { id: \"gone\" p { id: \"fr\" v: \"g\" } s { id: \"0\" v: \"gone\" } "
      "c: \"\" }\n"
      "w { id: \"kept\" p { id: \"xen\" v: \"k\" } c: \"\" }\n");
  LogCapture log;
  lex->Filter("en", nullptr);
  // fr.B is dropped and en.D is swapped into its slot, so the order becomes a, d, c.
  EXPECT_THAT(lex->AllProns("w"), ElementsAre("a", "d", "c"));
  EXPECT_THAT(lex->AllWordIds(), ElementsAre("w", "kept"));
  EXPECT_THAT(log.Summary(),
              ElementsAre("2 Filtered out 2 foreign pronunciations",
                          "2 Filtered out 1 words (2 remaining)"));
  // The spelling index is left as it was.
  EXPECT_FALSE(lex->Contains("gone"));
  EXPECT_THAT(lex->WordIdsFromSpelling("gone"), ElementsAre("gone"));
  EXPECT_TRUE(lex->IsValidSpelling("gone"));
  EXPECT_EQ(lex->Pron("kept", 0), "k");
}

TEST(CombinedLexiconFilterTest, EmptyResultIsWarnedAbout) {
  std::unique_ptr<CombinedLexicon> lex = CombinedFromEntries(
      "w { id: \"a\" p { id: \"fr\" v: \"a\" } c: \"\" }\n"
      "w { id: \"b\" p { id: \"de\" v: \"b\" } c: \"\" }\n");
  LogCapture log;
  // Both entries lose their only pronunciation, so the two Info counts are logged and the Warn
  // follows.
  lex->Filter("en", nullptr);
  EXPECT_EQ(lex->Size(), 0);
  EXPECT_THAT(log.Summary(),
              ElementsAre("2 Filtered out 2 foreign pronunciations",
                          "2 Filtered out 2 words (0 remaining)",
                          "3 All entries have been filtered out. Wrong variant "
                          "code (\"en\") specified?"));
  log.Clear();
  // On the now empty lexicon nothing is removed and no Info is logged, but the empty-lexicon
  // warning appears again.
  lex->Filter("", nullptr);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(CombinedLexiconFilterTest, EmptyCodeDropsNothingSilently) {
  std::unique_ptr<CombinedLexicon> lex = CombinedFromEntries(
      "w { id: \"a\" p { id: \"fr\" v: \"a\" } c: \"\" }\n"
      "w { id: \"b\" c: \"\" }\n");
  LogCapture log;
  // An empty code matches every id, so no pronunciation is removed. The entry without
  // pronunciations stays because compaction only runs after a removal.
  lex->Filter("", nullptr);
  EXPECT_EQ(lex->Size(), 2);  // Nothing removed: "b" stays.
  EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(CombinedLexiconTest, AddReplacesBySwappingWithTheLastEntry) {
  const std::vector<std::string> before = lexicon_->AllWordIds();
  LexiconProto::Entry entry;
  entry.set_id("cat_n");
  entry.set_c("");
  // Using each pronunciation as its own id keeps the two ids distinct.
  for (const char* v : {"k ae1 t", "k a1 t"}) {
    auto* pron = entry.add_p();
    pron->set_id(v);
    pron->set_v(v);
  }
  EXPECT_TRUE(lexicon_->Add(entry));
  const std::vector<std::string> after = lexicon_->AllWordIds();
  // Replacement keeps the size: one entry out, one in.
  EXPECT_EQ(lexicon_->Size(), static_cast<int>(before.size()));
  EXPECT_EQ(lexicon_->NumProns("cat_n"), 2);
  EXPECT_EQ(after.back(), "cat_n");
  // The former last entry took the replaced one's place.
  const size_t cat =
      std::find(before.begin(), before.end(), "cat_n") - before.begin();
  EXPECT_EQ(after[cat], before.back());
  // Not indexed by spelling until the index is built again.
  entry.set_id("new_n");
  // The id changes, so this second Add appends a new entry instead of replacing cat_n.
  entry.add_s()->set_v("new");
  entry.mutable_s(0)->set_id("0");
  lexicon_->Add(entry);
  EXPECT_TRUE(lexicon_->Contains("new_n"));
  EXPECT_THAT(lexicon_->WordIdsFromSpelling("new"), IsEmpty());
  lexicon_->MakeSpellingIndex();
  EXPECT_THAT(lexicon_->WordIdsFromSpelling("new"), ElementsAre("new_n"));
}

TEST_F(CombinedLexiconTest, ClearInvalidatesTheIndexUntilRebuilt) {
  // Clear marks the word-id index invalid, so Contains and Pron each log once. Size reads the
  // proto directly and logs nothing.
  lexicon_->Clear();
  LogCapture log;
  EXPECT_FALSE(lexicon_->Contains("cat_n"));
  EXPECT_EQ(lexicon_->Pron("cat_n", 0), "");
  EXPECT_EQ(lexicon_->Size(), 0);
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Word ID index is not valid. Must call "
                          "MakeWordIdIndex.",
                          "4 Word ID index is not valid. Must call "
                          "MakeWordIdIndex."));
  // Rebuilding on the empty lexicon makes the index valid again, so a miss is silent.
  lexicon_->MakeWordIdIndex();
  log.Clear();
  EXPECT_FALSE(lexicon_->Contains("cat_n"));
  EXPECT_THAT(log.lines(), IsEmpty());
}

TEST(CombinedLexiconLoadTest, RejectsDuplicatesAndBrokenMessages) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;  // Null: loads.
  };
  const std::string header = "header: \"CombinedLexicon\"\n";
  // The fixture's binary form, cut short or spliced for the broken cases.
  const std::string good = TextToBinary(FixtureText());
  // The shared-pronunciation-id case loads, because ids need only be unique within one entry.
  const Case kCases[] = {
      {"duplicate word id",
       TextToBinary(header + "w { id: \"a\" c: \"\" }\nw { id: \"a\" c: \"\" "
                             "}\n"),
       "Duplicate wordid a found"},
      {"duplicate pronunciation id",
       TextToBinary(header +
                    "w { id: \"a\" p { id: \"x\" v: \"1\" } p { id: \"x\" v: "
                    "\"2\" } c: \"\" }\n"),
       "Duplicate pronunciation id x found in word a"},
      {"duplicate spelling id",
       TextToBinary(header +
                    "w { id: \"a\" s { id: \"x\" v: \"1\" } s { id: \"x\" v: "
                    "\"2\" } c: \"\" }\n"),
       "Duplicate spelling id x found in word a"},
      {"pronunciation ids shared across words",
       TextToBinary(header +
                    "w { id: \"a\" p { id: \"x\" v: \"1\" } c: \"\" }\n"
                    "w { id: \"b\" p { id: \"x\" v: \"1\" } c: \"\" }\n"),
       nullptr},
      {"truncated", good.substr(0, good.size() - 7),
       "Error in reading lexicon \"buffer\""},
      {"garbage", std::string("\xff\xff\xff\xff\x0f garbage", 13),
       "Error in reading lexicon \"buffer\""},
      // An entry without its required comment (field 4).
      {"missing comment",
       good.substr(0, 27) + std::string("\x12\x03\x0a\x01x", 5),
       "Error in reading lexicon \"buffer\""},
      {"missing header", std::string("\x12\x05\x0a\x01x\x22\x00", 7),
       "Error in reading lexicon \"buffer\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    // The expectations treat a null result as a failed load, whose last logged line is the message
    // of the check that stopped it.
    std::unique_ptr<CombinedLexicon> lexicon = LoadCombined(c.bytes);
    if (c.error == nullptr) {
      EXPECT_NE(lexicon, nullptr);
      EXPECT_THAT(log.lines(), IsEmpty());
    } else {
      EXPECT_EQ(lexicon, nullptr);
      ASSERT_FALSE(log.lines().empty());
      EXPECT_EQ(log.lines().back().text, c.error);
    }
  }
}

TEST(CombinedLexiconSaveTest, WritesTheTextFormByteForByte) {
  // The input has an octal-escaped id, a pronunciation with stray spaces and quotes in the
  // comment, plus legal vowels to exercise the last line.
  std::unique_ptr<CombinedLexicon> lex = CombinedFromEntries(
      "w { id: \"caf\\303\\251\" p { id: \"en\" v: \" k  a \" } s { id: \"0\" "
      "v: \"café\" } c: \"say \\\"hi\\\"\" syn: CONTENT }\n"
      "w { id: \"b\" c: \"\" }\n"
      "legal_vowels: \"a e\"\n");
  // Spacing is normalised on load, the id prints as plain UTF-8 and quotes stay escaped. Each
  // entry line ends with " }", built from SingleLine's trailing space.
  EXPECT_EQ(SavedBytes(*lex),
            "header: \"CombinedLexicon\"\n"
            "w { id: \"café\" p { id: \"en\" v: \"k a\" } s { id: \"0\" v: "
            "\"café\" } c: \"say \\\"hi\\\"\" syn: CONTENT }\n"
            "w { id: \"b\" c: \"\" }\n"
            "legal_vowels: \"a e\"\n");
  // ToString is the bare single-line form, trailing space included, without the "w { " wrapper.
  EXPECT_EQ(lex->ToString("café"),
            "id: \"café\" p { id: \"en\" v: \"k a\" } s { id: \"0\" v: "
            "\"café\" } c: \"say \\\"hi\\\"\" syn: CONTENT ");
  EXPECT_EQ(lex->ToString("absent"), "");
}

TEST_F(CombinedLexiconTest, SavedTextReadsBackToTheSameLexicon) {
  const std::string saved = SavedBytes(*lexicon_);
  std::unique_ptr<CombinedLexicon> again = LoadCombined(TextToBinary(saved));
  ASSERT_NE(again, nullptr);
  // Comparing serialised protos checks that every field, legal_vowels included, survives the text
  // round trip, and saving again must give identical bytes.
  EXPECT_EQ(again->proto().SerializeAsString(),
            lexicon_->proto().SerializeAsString());
  EXPECT_EQ(SavedBytes(*again), saved);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
