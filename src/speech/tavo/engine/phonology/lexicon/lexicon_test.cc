/*
 * Tests the defaults that the Lexicon base class gives a subclass overriding only the required
 * methods, and CompareToOther between combined lexicons and across lexicon types. MinimalLexicon
 * stands in for a non-combined lexicon. Combined lexicons are built from text entries through Word
 * and CombinedFromEntries. Each check captures the engine log with LogCapture and matches the
 * exact message texts. A change in a message, or in how often one is logged, therefore fails these
 * tests.
 */
#include "speech/tavo/engine/phonology/lexicon/lexicon.h"

#include <map>
#include <memory>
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

// A lexicon that implements only what the interface requires, over a map
// from spelling to word ids; its type is chosen by the test.
class MinimalLexicon : public Lexicon {
 public:
  // type_ is set directly because the base class holds it. The tests use 4 and 7, and neither is
  // the combined type 0.
  explicit MinimalLexicon(int type) { type_ = type; }
  void Clear() override {}
  bool Contains(const std::string& word_id) const override {
    // Only "present" counts as contained, so the default accessors below are asked about a word
    // that the lexicon claims to hold.
    return word_id == "present";
  }
  std::vector<std::string> AllProns(const std::string&) const override {
    return {};
  }
  int NumProns(const std::string&) const override { return 0; }
  std::string Pron(const std::string&, int) const override { return ""; }
  std::vector<std::string> PronAsVector(const std::string&,
                                        int) const override {
    return {};
  }
  std::vector<std::string> AllSpellings(const std::string&) const override {
    return {};
  }
  std::string Spelling(const std::string&, int) const override { return ""; }
  std::vector<std::string> WordIdsFromSpelling(
      const std::string& spelling) const override {
    const auto found = spellings.find(spelling);
    return found != spellings.end() ? found->second
                                    : std::vector<std::string>();
  }
  std::vector<std::string> AllWordIds() const override { return {}; }
  std::vector<std::string> AllSpellings() const override { return {}; }
  int Size() const override { return 0; }
  bool Load(FileResource*, bool) override { return false; }
  bool Save(FileResource*) const override { return false; }
  std::string ToString(const std::string&) const override { return ""; }

  std::map<std::string, std::vector<std::string>> spellings;
};

TEST(LexiconDefaultsTest, InheritedOperationsAnswerEmpty) {
  MinimalLexicon lexicon(7);
  // Valid as long as any word id comes back, even one without entry.
  lexicon.spellings["gone"] = {"removed_id"};
  // From here on, the spelling checks and the map accessors must log nothing, while the later
  // calls must log exactly the summary below.
  LogCapture log;
  EXPECT_TRUE(lexicon.IsValidSpelling("gone"));
  EXPECT_FALSE(lexicon.IsValidSpelling("other"));
  EXPECT_THAT(log.lines(), IsEmpty());
  EXPECT_THAT(lexicon.AllPronsMap("present"), IsEmpty());
  EXPECT_EQ(lexicon.PronMap("present", "0"), "");
  EXPECT_THAT(lexicon.PronAsVectorMap("present", "0"), IsEmpty());
  EXPECT_THAT(lexicon.AllSpellingsMap("present"), IsEmpty());
  EXPECT_EQ(lexicon.SpellingMap("present", "0"), "");
  EXPECT_THAT(log.lines(), IsEmpty());
  // Calling Syntax twice shows that its message is logged on every call, not once, which is why
  // the summary expects it two times.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(lexicon.Syntax("present"), LexiconProto::Entry::UNSPECIFIED);
  }
  EXPECT_EQ(lexicon.Comment("present"), "");
  EXPECT_FALSE(lexicon.ContainsPron("present", ""));
  EXPECT_THAT(lexicon.FindHomographs(), IsEmpty());
  // The summary holds one entry per logged line, in call order: Comment, ContainsPron and
  // FindHomographs each log once.
  EXPECT_THAT(
      log.Summary(),
      ElementsAre("3 Syntax field not available for this type of lexicon",
                  "3 Syntax field not available for this type of lexicon",
                  "3 Comment field not available for this type of lexicon",
                  "4 ContainsPron() method not defined for this lexicon type",
                  "4 FindHomographs not defined for this lexicon type"));
  // Type 1 has no name and falls to the catch-all answer.
  EXPECT_STREQ(LexiconTypeName(0), "combined");
  EXPECT_STREQ(LexiconTypeName(4), "compressed_spellings_marisa");
  EXPECT_STREQ(LexiconTypeName(1), "undefined or obsolete!");
}

// Builds one text-form entry. `prons` holds up to two pronunciations split at the first comma;
// they get ids "0" and "1" in order and are skipped when empty. An optional spelling gets id "0",
// and the comment is empty. Word("a", "x y,z", "one") yields w { id: "a" p { id: "0" v: "x y" } p
// { id: "1" v: "z" } s { id: "0" v: "one" } c: "" }. Text after a second comma stays in the second
// pronunciation.
std::string Word(const std::string& id, const std::string& prons,
                 const std::string& spelling) {
  std::string line = "w { id: \"" + id + "\" ";
  int n = 0;
  // Without a comma the first part is the whole string and the second is empty, so only one
  // pronunciation is written.
  for (const std::string& pron : {prons.substr(0, prons.find(',')),
                                  prons.find(',') == std::string::npos
                                      ? std::string()
                                      : prons.substr(prons.find(',') + 1)}) {
    if (pron.empty()) continue;
    line += "p { id: \"" + std::to_string(n++) + "\" v: \"" + pron + "\" } ";
  }
  if (!spelling.empty()) line += "s { id: \"0\" v: \"" + spelling + "\" } ";
  return line + "c: \"\" }\n";
}

TEST(LexiconComparisonTest, ComparesIdsFirstPronunciationsAndSpellings) {
  const std::string base = Word("a", "x y,z", "one") + Word("b", "q", "two");
  struct Case {
    const char* name;
    std::string other;
    const char* error;  // Null: equal.
  };
  // The cases show what the comparison checks. Entry order and pronunciations after the first are
  // ignored, while the first pronunciation, the word ids and each spelling's word ids must match.
  // Swapping pronunciations fails on phoneme count, because "z" has one phoneme against the two of
  // "x y".
  const Case kCases[] = {
      {"same", base, nullptr},
      {"entries in another order",
       Word("b", "q", "two") + Word("a", "x y,z", "one"), nullptr},
      {"later pronunciations differ",
       Word("a", "x y,w", "one") + Word("b", "q", "two"), nullptr},
      {"pronunciations swapped",
       Word("a", "z,x y", "one") + Word("b", "q", "two"),
       "Test failed for word ID \"a\": Mismatching number of phonemes"},
      {"phoneme differs", Word("a", "x v,z", "one") + Word("b", "q", "two"),
       "Test failed for word ID \"a\": (this) \"y\" != (other) \"v\""},
      {"fewer words", Word("a", "x y,z", "one"),
       "Word ID list lengths mismatch: (this) 2 word ids != (other) 1 word "
       "ids"},
      {"other word id", Word("a", "x y,z", "one") + Word("c", "q", "two"),
       "Mismatch: (this) \"b\" <--> (other) \"c\"\n"},
      {"other spelling", Word("a", "x y,z", "one") + Word("b", "q", "too"),
       "Mismatch: (this) \"two\" <--> (other) \"too\"\n"},
      {"spelling lost", Word("a", "x y,z", "one") + Word("b", "q", ""),
       "Spelling list lengths mismatch: (this) 2 spellings != (other) 1 "
       "spellings"},
      {"spelling moved", Word("a", "x y,z", "two") + Word("b", "q", "one"),
       "Word IDs number 0 mismatch for spelling \"one\": (this) a != "
       "(other) b"},
  };
  std::unique_ptr<CombinedLexicon> self = CombinedFromEntries(base);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CombinedLexicon> other = CombinedFromEntries(c.other);
    LogCapture log;
    EXPECT_EQ(self->CompareToOther(*other), c.error == nullptr);
    if (c.error != nullptr) {
      ASSERT_FALSE(log.lines().empty());
      // Only the last logged line is matched against the expected error; earlier lines are not
      // checked.
      EXPECT_EQ(log.lines().back().text, c.error);
    }
  }
}

TEST(LexiconComparisonTest, NeedsOneCombinedSide) {
  MinimalLexicon first(4), second(7);
  LogCapture log;
  // Neither side is combined, so the base comparison declines, logs and still answers true.
  EXPECT_TRUE(first.CompareToOther(second));
  EXPECT_THAT(log.Summary(),
              ElementsAre("3 [lexicon] Not comparing spellings lexicons"));
  // A combined lexicon against a compressed one compares the word ids,
  // which the compressed form cannot list.
  std::unique_ptr<CombinedLexicon> combined =
      CombinedFromEntries(Word("a", "x", "one"));
  log.Clear();
  // MinimalLexicon lists no word ids, so the combined side's one id makes the counts differ, 1
  // against 0.
  EXPECT_FALSE(combined->CompareToOther(first));
  EXPECT_EQ(log.lines().back().text,
            "Word ID list lengths mismatch: (this) 1 word ids != (other) 0 "
            "word ids");
}

}  // namespace
}  // namespace tavo
}  // namespace speech
