// ResolveHomographsDefault and ResolveHomographsEn: the rule cascade over
// hand-made word streams, and the set-up checks against a lexicon.

#include "speech/tavo/engine/text_normalizer/resolve_homographs/resolve_homographs_default.h"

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

using testing_util::AddParentToken;
using testing_util::AddWord;
using testing_util::NewRequest;
using testing_util::ParamsFromText;
using testing_util::WordStrings;

// Rules as text for ParamsFromText. Each "default" entry maps a spelling key to a word id, and the
// spelling "it's" reaches its entry through the key "it_apos_s". Each of the candidate ids fp, bp,
// bw, fw, bs and fs belongs to one rule, so a case shows which rule fired by the name it yields. A
// placeholder that no context rule settles has the spelling "x" from Hom and so becomes "dx".
const char kRules[] =
    "text_norm.homographs.default.x \"dx\" ; "
    "text_norm.homographs.default.it_apos_s \"its\" ; "
    "text_norm.homographs.default.y \"y_other\" ; "
    "text_norm.homographs.follow_proper { \"fp\" } ; "
    "text_norm.homographs.before_proper { \"bp\" } ; "
    "text_norm.homographs.before_word.bw { \"next\" } ; "
    "text_norm.homographs.follow_word.fw { \"prev\" } ; "
    "text_norm.homographs.before_semclass.bs { \"DATE\" } ; "
    "text_norm.homographs.follow_semclass.fs { \"MONEY\" } ;";

// One word of a case: its features and, when not empty, those of its
// parent token.
struct Word {
  // Feature text that AddWord gives the word item itself.
  std::string features;
  // Feature text of a parent token made for the word. When it is empty the word gets no token, and
  // the case "punctuation without token is a word" relies on that.
  std::string token;
};

// An ordinary word whose spelling equals its name, so the word rules match it either way.
Word Plain(const std::string& name) {
  return {"name \"" + name + "\" ; spelling \"" + name + "\" ; type \"W\" ;",
          ""};
}
// A proper name with no spelling; its proper flag is what makes it count as a proper name in the
// cases.
Word Proper(const std::string& name) {
  return {"name \"" + name + "\" ; type \"W\" ; proper true ;", ""};
}
// Punctuation with a parent token. The token's phrase_break flag decides, in the cases, whether a
// period lets the search for a proper name pass or ends it.
Word Punct(const std::string& text, bool phrase_break) {
  return {"name \"" + text + "\" ; type \"PUNCT\" ;",
          "name \"" + text + "\" ; phrase_break " +
              (phrase_break ? "true" : "false") + " ;"};
}
// A placeholder named "HOM" whose homographs list is `candidates`, a text of quoted ids such as
// "\"fp\" \"bp\"". The default spelling "x" makes the default rule give "dx".
Word Hom(const std::string& candidates, const std::string& spelling = "x") {
  return {"name \"HOM\" ; type \"W\" ; spelling \"" + spelling +
              "\" ; homographs { " + candidates + " } ;",
          ""};
}

// The names of the words after one run of `module`.
std::vector<std::string> Resolve(const TextNormalizerModule& module,
                                 const std::vector<Word>& words,
                                 bool* result = nullptr) {
  // Words are added in order, each followed by its own parent token when it has one. This keeps
  // the word list matching `words` index by index.
  auto request = NewRequest();
  for (const Word& word : words) {
    LinguisticItem* item = AddWord(request.get(), word.features);
    if (!word.token.empty()) AddParentToken(request.get(), item, word.token);
  }
  // Run's result is handed out only when asked for. The names are read even after a failed run, so
  // a test can see which placeholders stayed.
  const bool ok = module.Run(request.get());
  if (result != nullptr) *result = ok;
  return WordStrings(*request, "name");
}

// The name that the placeholder (the only "HOM" of `words`) gets.
std::string Resolved(const TextNormalizerModule& module,
                     const std::vector<Word>& words) {
  const std::vector<std::string> names = Resolve(module, words);
  // Finds the case's placeholder by its features, not by its resolved name, and reads the name at
  // the same index. This relies on Run renaming words in place without adding or removing any.
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i].features.find("\"HOM\"") != std::string::npos) return names[i];
  }
  // Returned when `words` holds no placeholder, so a malformed case fails on the comparison
  // instead of reading a wrong index.
  return "no placeholder";
}

TEST(ResolveHomographsDefaultTest, Cascade) {
  // Both modules read the same rules, and every case below must give one answer for both.
  auto params = ParamsFromText(kRules);
  ResolveHomographsDefault module(params.get(), nullptr);
  ResolveHomographsEn english(params.get(), nullptr);
  ASSERT_TRUE(module.Setup());
  ASSERT_TRUE(english.Setup());
  const std::string fp_bp = "\"fp\" \"bp\"";
  const std::string bp_fp = "\"bp\" \"fp\"";
  // Each case is a label for failures, a word stream and the name its placeholder must get. A
  // period or colon without a phrase break is passed over in the search for a proper name after
  // the word, while a comma or a phrase-break period ends it; "comma stops" then yields fp instead
  // of bp. A PUNCT item without a token acts like a plain word and gives "dx". Word rules look
  // only at the adjacent item, by spelling first.
  const struct {
    const char* what;
    std::vector<Word> words;
    std::string name;
  } cases[] = {
      // No neighbours: both proper-name tests apply.
      {"only word", {Hom(fp_bp)}, "fp"},
      {"only word, before", {Hom("\"a\" \"bp\"")}, "bp"},
      {"last word", {Plain("cat"), Hom(bp_fp)}, "fp"},
      {"first word", {Hom(fp_bp), Plain("cat")}, "bp"},
      {"in mid-phrase no proper rule",
       {Plain("cat"), Hom(fp_bp), Plain("dog")},
       "dx"},
      // Candidate order before rule order.
      {"proper both sides", {Proper("Ann"), Hom(bp_fp), Proper("Bob")}, "bp"},
      {"period passed",
       {Plain("cat"), Hom(fp_bp), Punct(".", false), Proper("Bob")},
       "bp"},
      {"colon passed",
       {Plain("cat"), Hom(fp_bp), Punct(":", false), Proper("Bob")},
       "bp"},
      {"comma stops",
       {Plain("cat"), Hom(bp_fp), Punct(",", false), Proper("Bob")},
       "fp"},
      {"phrase-break period stops",
       {Plain("cat"), Hom(bp_fp), Punct(".", true), Proper("Bob")},
       "fp"},
      {"punctuation without token is a word",
       {Plain("cat"), Hom(bp_fp), {"name \",\" ; type \"PUNCT\" ;", ""}},
       "dx"},
      // Word rules on the adjacent items.
      {"before word", {Plain("cat"), Hom("\"a\" \"bw\""), Plain("next")}, "bw"},
      {"before word not adjacent",
       {Plain("cat"), Hom("\"a\" \"bw\""), Punct(".", false), Plain("next")},
       "dx"},
      {"follow word by name",
       {{"name \"prev\" ; type \"W\" ;", ""},
        Hom("\"fw\" \"a\""),
        Plain("dog")},
       "fw"},
      {"spelling before name",
       {Plain("cat"),
        Hom("\"a\" \"bw\""),
        {"name \"next\" ; spelling \"other\" ; type \"W\" ;", ""}},
       "dx"},
      {"word rule candidate order",
       {Plain("prev"), Hom("\"fw\" \"bw\""), Plain("next")},
       "fw"},
      // Semiotic classes of the nearest words.
      {"class after",
       {Plain("cat"),
        Hom("\"a\" \"bs\""),
        Punct(".", false),
        {"name \"d\" ; type \"W\" ; semiotic_class \"DATE\" ;", ""}},
       "bs"},
      {"class before",
       {{"name \"m\" ; type \"W\" ; semiotic_class \"MONEY\" ;", ""},
        Hom("\"a\" \"fs\""),
        Plain("dog")},
       "fs"},
      {"class of another kind",
       {Plain("cat"),
        Hom("\"a\" \"bs\""),
        {"name \"d\" ; type \"W\" ; semiotic_class \"MONEY\" ;", ""}},
       "dx"},
      // Defaults per spelling.
      {"apostrophe key",
       {Plain("cat"), Hom("\"a\" \"its\"", "it's"), Plain("dog")},
       "its"},
      {"default outside the candidates",
       {Plain("cat"), Hom("\"a\" \"b\"", "y"), Plain("dog")},
       "y_other"},
      {"no default",
       {Plain("cat"), Hom("\"a\" \"b\"", "z"), Plain("dog")},
       "a"},
      {"no default, no candidate",
       {Plain("cat"), Hom("", "z"), Plain("dog")},
       "HOM"},
  };
  // A fresh log capture per case absorbs the warnings some cases log, such as the missing default
  // for spelling "z". Their texts are checked in MessagesOfRun.
  for (const auto& c : cases) {
    LogCapture log;
    // Resolved builds a new request each time, so the two modules' runs don't influence each
    // other.
    EXPECT_EQ(Resolved(module, c.words), c.name) << c.what;
    EXPECT_EQ(Resolved(english, c.words), c.name) << c.what;
  }
}

TEST(ResolveHomographsDefaultTest, MessagesOfRun) {
  auto params = ParamsFromText(kRules);
  ResolveHomographsDefault module(params.get(), nullptr);
  ASSERT_TRUE(module.Setup());
  LogCapture log;
  // The key for "it's" exists, so its default "its" is used although it is not a candidate, and
  // nothing is logged.
  EXPECT_EQ(Resolved(module, {Plain("cat"), Hom("\"a\"", "it's"), Plain("d")}),
            "its");
  EXPECT_TRUE(log.lines().empty());
  // For "z'" the key becomes "z_apos_", which has no default. One warning is logged, and the first
  // candidate "a" is used.
  EXPECT_EQ(Resolved(module, {Plain("cat"), Hom("\"a\"", "z'"), Plain("d")}),
            "a");
  EXPECT_THAT(log.Summary(),
              ::testing::ElementsAre("3 Textnorm params does not contain "
                                     "default homographs for z_apos_"));
  // A placeholder that reaches the default rule without a spelling fails
  // the request; later placeholders stay.
  log.Clear();
  // Starts true, so the expectation below shows that Run really returned false.
  bool ok = true;
  // The second word is a placeholder with no spelling or type, and nothing around it settles it,
  // so it reaches the default rule and fails there. The last placeholder keeps "HOM" although its
  // spelling "x" would give "dx".
  EXPECT_EQ(Resolve(module,
                    {Plain("cat"),
                     {"name \"HOM\" ; homographs { \"a\" } ;", ""},
                     Plain("dog"),
                     Hom("\"b\"")},
                    &ok),
            (std::vector<std::string>{"cat", "HOM", "dog", "HOM"}));
  EXPECT_FALSE(ok);
  // Exactly one line: the missing spelling is logged once, and nothing is logged for the later
  // placeholder, which is never resolved.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_THAT(log.lines()[0].text,
              ::testing::StartsWith("word does not contain spelling field  "));
}

TEST(ResolveHomographsDefaultTest, SetupFailsWithoutRequiredRules) {
  // Each case leaves out one of the three required rules and expects Setup to fail with just that
  // one message.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"text_norm.homographs.follow_proper { } ; "
       "text_norm.homographs.before_proper { } ;",
       "4 Textnorm params missing homograph defaults definitions"},
      {"text_norm.homographs.default.x \"a\" ; "
       "text_norm.homographs.before_proper { } ;",
       "4 Textnorm params does not contain definitions of "
       "follow_propervariants "
       "textnorm.homographs.follow_proper = { \"saint\", \"...\" }"},
      {"text_norm.homographs.default.x \"a\" ; "
       "text_norm.homographs.follow_proper { } ;",
       "4 Textnorm params does not contain definitions of "
       "before_propervariants "
       "textnorm.homographs.before_proper = { \"street\", \"...\" }"},
  };
  for (const auto& c : cases) {
    auto params = ParamsFromText(c.text);
    ResolveHomographsDefault module(params.get(), nullptr);
    LogCapture log;
    EXPECT_FALSE(module.Setup());
    EXPECT_THAT(log.Summary(), ::testing::ElementsAre(c.message));
  }
  // Rules of the wrong kind fail too.
  auto params = ParamsFromText(
      "text_norm.homographs.default 3 ; "
      "text_norm.homographs.follow_proper { } ; "
      "text_norm.homographs.before_proper { } ;");
  // Here "default" is a number instead of a map of spellings, so Setup fails although all three
  // keys exist. The message is not checked.
  ResolveHomographsDefault module(params.get(), nullptr);
  LogCapture log;
  EXPECT_FALSE(module.Setup());
}

TEST(ResolveHomographsDefaultTest, SetupChecksDefaultsAgainstLexicon) {
  // Nine entries: read, lead, wind and it's each have two word ids, and so are homographs; cat has
  // one.
  std::unique_ptr<CombinedLexicon> lexicon = CombinedFromEntries(
      "w { id: \"read_present\" p { id: \"en.0\" v: \"r iy1 d\" } "
      "s { id: \"s0\" v: \"read\" } c: \"\" }\n"
      "w { id: \"read_past\" p { id: \"en.0\" v: \"r eh1 d\" } "
      "s { id: \"s0\" v: \"read\" } c: \"\" }\n"
      "w { id: \"lead_metal\" p { id: \"en.0\" v: \"l eh1 d\" } "
      "s { id: \"s0\" v: \"lead\" } c: \"\" }\n"
      "w { id: \"lead_verb\" p { id: \"en.0\" v: \"l iy1 d\" } "
      "s { id: \"s0\" v: \"lead\" } c: \"\" }\n"
      "w { id: \"wind_n\" p { id: \"en.0\" v: \"w ih1 n d\" } "
      "s { id: \"s0\" v: \"wind\" } c: \"\" }\n"
      "w { id: \"wind_v\" p { id: \"en.0\" v: \"w ay1 n d\" } "
      "s { id: \"s0\" v: \"wind\" } c: \"\" }\n"
      "w { id: \"its_a\" p { id: \"en.0\" v: \"ih1 t s\" } "
      "s { id: \"s0\" v: \"it's\" } c: \"\" }\n"
      "w { id: \"its_b\" p { id: \"en.0\" v: \"ih t s\" } "
      "s { id: \"s0\" v: \"it's\" } c: \"\" }\n"
      "w { id: \"cat_n\" p { id: \"en.0\" v: \"k ae1 t\" } "
      "s { id: \"s0\" v: \"cat\" } c: \"\" }\n");
  ASSERT_NE(lexicon, nullptr);
  // Defaults to compare with the entries: cat is not a homograph, lead points at an id with
  // another spelling, read and it's agree with the lexicon, zz matches no entry, and wind has no
  // default.
  auto params = ParamsFromText(
      "text_norm.homographs.default.cat \"cat_n\" ; "
      "text_norm.homographs.default.lead \"lead_x\" ; "
      "text_norm.homographs.default.read \"read_past\" ; "
      "text_norm.homographs.default.it_apos_s \"its_b\" ; "
      "text_norm.homographs.default.zz \"zz_n\" ; "
      "text_norm.homographs.follow_proper { } ; "
      "text_norm.homographs.before_proper { } ;");
  {
    ResolveHomographsDefault module(params.get(), lexicon.get());
    LogCapture log;
    EXPECT_TRUE(module.Setup());
    // The expected lines, in order: wind, a homograph without a default; cat and zz, defaults that
    // are not homographs; lead_x, an id without the spelling "lead"; zz, with no lexicon match at
    // all and an id zz_n that also lacks the spelling. read_past, and its_b reached through
    // "it_apos_s", give no line.
    EXPECT_THAT(
        log.Summary(),
        ::testing::ElementsAre(
            "3 Homograph [wind] found in lexicon which has no default rule in "
            "text norm",
            "3 Default text norm rule found [cat], but this is not a "
            "homograph in the lexicon",
            "3 Default text norm rule found [zz], but this is not a homograph "
            "in the lexicon",
            "3 Default homograph for spelling [lead] contains a wordid "
            "[lead_x] which does not have this as a spelling",
            "3 Default homograph list contains a spelling [zz] for which "
            "there is no lexicon match",
            "3 Default homograph for spelling [zz] contains a wordid [zz_n] "
            "which does not have this as a spelling"));
  }
  // The same entries as a compressed lexicon. Setup still succeeds, and the test expects nothing
  // to be logged for it.
  testing_util::CompressedCopy compressed(*lexicon);
  ASSERT_NE(compressed.lexicon, nullptr);
  ResolveHomographsDefault module(params.get(), compressed.lexicon.get());
  LogCapture log;
  EXPECT_TRUE(module.Setup());
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace tavo
}  // namespace speech
