// ResolveVariantsFr: every row of the variant table, over combined and
// compressed voice lexicons.

#include "speech/tavo/engine/text_normalizer/resolve_variants/resolve_variants_fr.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/text_normalizer/core/word_stream_test_util.h"

namespace speech {
namespace tavo {
namespace {

using testing_util::AddWord;
using testing_util::NewRequest;
using testing_util::ParamsFromText;
using testing_util::WordStrings;

// An entry with one pronunciation per qualified variant id.
std::string Entry(const std::string& id, const std::vector<std::string>& ids) {
  // Builds the text of one lexicon entry. It has one pronunciation per id of `ids`, whose value is
  // "x" followed by that id, and one spelling "s0" that holds the word itself.
  std::string text = "w { id: \"" + id + "\"";
  for (const std::string& variant : ids) {
    text += " p { id: \"" + variant + "\" v: \"x " + variant + "\" }";
  }
  return text + " s { id: \"s0\" v: \"" + id + "\" } c: \"\" }\n";
}

// Covers one word per branch of Choose. "plus" sorts to liased.0, noun.0, unliased.0. "odd" has an
// unexpected second id and "four" has four ids. "de" has a single pronunciation, so it gets "0".
// "en" carries only ids qualified by "en.".
std::unique_ptr<CombinedLexicon> FrenchLexicon() {
  return CombinedFromEntries(
      Entry("tout", {"fr.mute.0", "fr.unmute.0"}) +
      Entry("les", {"fr.liased.0", "fr.unliased.0"}) +
      Entry("ce", {"fr.determiner.0", "fr.pronoun.0"}) +
      Entry("est", {"fr.a.0", "fr.b.0"}) +
      Entry("trois",
            {"fr.liased.0", "fr.unliased.mute.0", "fr.unliased.unmute.0"}) +
      Entry("plus", {"fr.liased.0", "fr.noun.0", "fr.unliased.0"}) +
      Entry("odd", {"fr.liased.0", "fr.other.0", "fr.x.0"}) +
      Entry("tri", {"fr.p.0", "fr.q.0", "fr.r.0"}) +
      Entry("four", {"fr.a.0", "fr.b.0", "fr.c.0", "fr.d.0"}) +
      Entry("de", {"fr.0"}) + Entry("en", {"en.a.0", "en.b.0"}));
}

// The variant of `word` before a next word of the given features ("": the
// word is the last).
std::string VariantBefore(const ResolveVariantsFr& module,
                          const std::string& word, const std::string& next) {
  // The next word gets variant "v" beforehand so that Run skips it; only the first word's result
  // is returned.
  auto request = NewRequest();
  AddWord(request.get(), "name \"" + word + "\" ;");
  if (!next.empty()) AddWord(request.get(), next + " variant \"v\" ;");
  EXPECT_TRUE(module.Run(request.get()));
  return WordStrings(*request, "variant")[0];
}

// "homme" begins with h, which the consonant list lacks, so it acts like a vowel, as does "Paris"
// with its upper-case letter.
const char kP[] = "name \"pomme\" ;";
const char kA[] = "name \"arbre\" ;";
const char kH[] = "name \"homme\" ;";
const char kSil[] = "name \"sil\" ;";
const char kProperA[] = "name \"anne\" ; proper true ;";
const char kUpper[] = "name \"Paris\" ;";
// Its first byte lies above ASCII, so it is no consonant either.
const char kAccent[] = "name \"\xc3\xa9t\xc3\xa9\" ;";

// Each row runs under its own LogCapture and expects exactly one logged line when `error` is set,
// and none otherwise.
TEST(ResolveVariantsFrTest, TableOfVariants) {
  std::unique_ptr<CombinedLexicon> lexicon = FrenchLexicon();
  auto params = ParamsFromText("language \"fr\" ;");
  ResolveVariantsFr module(params.get(), lexicon.get());
  ASSERT_TRUE(module.Setup());
  const struct {
    std::string word;
    std::string next;
    std::string variant;
    // Set for the rows that reach one of Choose's Logger::Error calls; all of them expect variant
    // "0".
    bool error;
  } cases[] = {
      {"tout", kP, "unmute.0", false},
      {"tout", kA, "mute.0", false},
      {"tout", kH, "mute.0", false},
      {"tout", kSil, "mute.0", false},
      {"tout", "", "mute.0", false},
      {"tout", kUpper, "mute.0", false},
      {"tout", kAccent, "mute.0", false},
      {"les", kA, "liased.0", false},
      {"les", kUpper, "liased.0", false},
      {"les", kProperA, "unliased.0", false},
      {"les", kP, "unliased.0", false},
      {"les", "", "unliased.0", false},
      {"ce", kA, "determiner.0", false},
      {"ce", "", "determiner.0", false},
      {"est", kA, "a.0", false},
      {"est", kP, "b.0", false},
      {"est", kSil, "b.0", false},
      {"trois", kP, "unliased.unmute.0", false},
      {"trois", kA, "liased.0", false},
      {"trois", kProperA, "unliased.mute.0", false},
      {"trois", kSil, "unliased.mute.0", false},
      {"trois", "", "unliased.mute.0", false},
      {"plus", kA, "unliased.0", false},
      {"plus", kP, "unliased.0", false},
      {"odd", kA, "0", true},
      {"tri", "", "q.0", false},
      {"tri", kSil, "q.0", false},
      {"tri", kP, "r.0", false},
      {"tri", kA, "p.0", false},
      {"four", kA, "0", true},
      {"de", kA, "0", false},
      {"unknown", kA, "0", false},
      // Ids qualified by another language lose everything.
      {"en", kA, "", false},
  };
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_EQ(VariantBefore(module, c.word, c.next), c.variant)
        << c.word << " before " << c.next;
    EXPECT_EQ(log.lines().size(), c.error ? 1u : 0u) << c.word;
  }
}

// The word that already has a variant keeps it. The word with only a spelling has no name, so Run
// gives it no variant, shown as "-". "les", the last word, gets unliased.0. Three lines are
// logged, and only the first two, the errors of "odd" and "four", are checked.
TEST(ResolveVariantsFrTest, MessagesAndExistingVariants) {
  std::unique_ptr<CombinedLexicon> lexicon = FrenchLexicon();
  auto params = ParamsFromText("language \"fr\" ;");
  ResolveVariantsFr module(params.get(), lexicon.get());
  ASSERT_TRUE(module.Setup());
  auto request = NewRequest();
  AddWord(request.get(), "name \"odd\" ;");
  AddWord(request.get(), "name \"four\" ;");
  AddWord(request.get(), "name \"tout\" ; variant \"kept\" ;");
  AddWord(request.get(), "spelling \"nameless\" ;");
  AddWord(request.get(), "name \"les\" ;");
  LogCapture log;
  EXPECT_TRUE(module.Run(request.get()));
  EXPECT_EQ(WordStrings(*request, "variant"),
            (std::vector<std::string>{"0", "0", "kept", "-", "unliased.0"}));
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_EQ(log.lines()[0].text,
            "odd has an unexpected second variant_id other.0.");
  EXPECT_EQ(log.lines()[1].text,
            "four has more than 3 variants. Not expected.");
}

// The name "\0b" begins with NUL. Without the '\0' test in Describe, strchr would match the
// terminator and "tout" would get unmute.0.
TEST(ResolveVariantsFrTest, NextNameStartingWithNulIsNoConsonant) {
  std::unique_ptr<CombinedLexicon> lexicon = FrenchLexicon();
  auto params = ParamsFromText("language \"fr\" ;");
  ResolveVariantsFr module(params.get(), lexicon.get());
  ASSERT_TRUE(module.Setup());
  auto request = NewRequest();
  AddWord(request.get(), "name \"tout\" ;");
  AddWord(request.get(), "variant \"v\" ;")->set("name", std::string("\0b", 2));
  EXPECT_TRUE(module.Run(request.get()));
  EXPECT_EQ(WordStrings(*request, "variant")[0], "mute.0");
}

// Setup succeeds here without "language", and the compressed ids are plain positions. "tout" holds
// "0" and "1", so the generic two-id branch gives "0" before a vowel and "1" before a consonant.
// "tri" gives ids[1] at the end and ids[2] before a consonant.
TEST(ResolveVariantsFrTest, CompressedLexiconNamesVariantsByPosition) {
  std::unique_ptr<CombinedLexicon> lexicon = FrenchLexicon();
  testing_util::CompressedCopy compressed(*lexicon);
  ASSERT_NE(compressed.lexicon, nullptr);
  auto params = ParamsFromText("");
  ResolveVariantsFr module(params.get(), compressed.lexicon.get());
  ASSERT_TRUE(module.Setup());
  EXPECT_EQ(VariantBefore(module, "tout", kA), "0");
  EXPECT_EQ(VariantBefore(module, "tout", kP), "1");
  EXPECT_EQ(VariantBefore(module, "tri", ""), "1");
  EXPECT_EQ(VariantBefore(module, "tri", kP), "2");
}

// A combined lexicon needs "language" to qualify its ids; without it, Setup fails with one logged
// line.
TEST(ResolveVariantsFrTest, CombinedLexiconNeedsLanguage) {
  std::unique_ptr<CombinedLexicon> lexicon = FrenchLexicon();
  auto params = ParamsFromText("");
  ResolveVariantsFr module(params.get(), lexicon.get());
  LogCapture log;
  EXPECT_FALSE(module.Setup());
  EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
