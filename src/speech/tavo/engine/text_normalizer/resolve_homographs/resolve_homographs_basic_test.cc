// ResolveHomographsBasic over hand-made word streams.

#include "speech/tavo/engine/text_normalizer/resolve_homographs/resolve_homographs_basic.h"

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

// Each case builds a module from its own defaults, runs it over one word and checks the name. A
// second Run must change nothing; this holds because a resolved name is no longer "HOM".
TEST(ResolveHomographsBasicTest, ChoosesFirstCandidateAmongDefaults) {
  const struct {
    std::string defaults;
    std::string word;
    std::string name;
  } cases[] = {
      {"{ \"b\" }", "name \"HOM\" ; homographs { \"a\" \"b\" \"c\" } ;", "b"},
      // The candidates' order decides, not the defaults'.
      {"{ \"b\" \"c\" }", "name \"HOM\" ; homographs { \"c\" \"b\" } ;", "c"},
      {"{ \"x\" }", "name \"HOM\" ; homographs { \"a\" \"b\" } ;", "a"},
      {"{ }", "name \"HOM\" ; homographs { \"a\" \"b\" } ;", "a"},
      // Not placeholders.
      {"{ \"b\" }", "name \"hom\" ; homographs { \"a\" \"b\" } ;", "hom"},
      {"{ \"b\" }", "name \"HOMO\" ; homographs { \"a\" \"b\" } ;", "HOMO"},
      // Nothing to choose from.
      {"{ \"b\" }", "name \"HOM\" ; homographs { } ;", "HOM"},
  };
  for (const auto& c : cases) {
    auto params =
        ParamsFromText("text_norm.homographs.defaults " + c.defaults + " ;");
    ResolveHomographsBasic module(params.get(), nullptr);
    // An empty defaults list is still a list, so Setup succeeds for every case.
    ASSERT_TRUE(module.Setup()) << c.defaults;
    auto request = NewRequest();
    AddWord(request.get(), c.word);
    EXPECT_TRUE(module.Run(request.get()));
    // WordStrings gives one entry per word, so the expected vector holds only this word's name.
    EXPECT_EQ(WordStrings(*request, "name"), std::vector<std::string>{c.name})
        << c.defaults << " " << c.word;
    // Resolved words keep their candidates and stay as they are.
    EXPECT_TRUE(module.Run(request.get()));
    EXPECT_EQ(WordStrings(*request, "name"), std::vector<std::string>{c.name});
    // Resolution rewrites only "name"; the candidate list is not removed.
    EXPECT_TRUE(request->utterance_->words().head()->contains("homographs"));
  }
}

TEST(ResolveHomographsBasicTest, SetupFailsWithoutDefaults) {
  // The three texts fail in different ways: no params at all, a sibling key without the defaults,
  // and a defaults value that is a number instead of a list. Each must log at least one line.
  const char* const kTexts[] = {"", "text_norm.homographs.other { } ;",
                                "text_norm.homographs.defaults 3 ;"};
  for (const char* text : kTexts) {
    auto params = ParamsFromText(text);
    ResolveHomographsBasic module(params.get(), nullptr);
    LogCapture log;
    EXPECT_FALSE(module.Setup()) << text;
    EXPECT_FALSE(log.lines().empty());
  }
  // The missing-path case logs exactly one line, Setup's own message, and returns before
  // ReadStringSet is reached.
  auto params = ParamsFromText("");
  ResolveHomographsBasic module(params.get(), nullptr);
  LogCapture log;
  EXPECT_FALSE(module.Setup());
  EXPECT_THAT(log.Summary(),
              ::testing::ElementsAre(
                  "4 Textnorm params does not contain definitions of "
                  "defaultvariants textnorm.homographs.defaults = { "
                  "\"a_determinant\", \"...\" }"));
}

// The four words are a placeholder without a list, one whose list is a plain string, a word with
// no name, and a well-formed placeholder.
TEST(ResolveHomographsBasicTest, BadWordsAreLoggedAndSkipped) {
  auto params = ParamsFromText("text_norm.homographs.defaults { \"b\" } ;");
  ResolveHomographsBasic module(params.get(), nullptr);
  ASSERT_TRUE(module.Setup());
  auto request = NewRequest();
  AddWord(request.get(), "name \"HOM\" ;");
  AddWord(request.get(), "name \"HOM\" ; homographs \"b\" ;");
  AddWord(request.get(), "spelling \"x\" ;");
  AddWord(request.get(), "name \"HOM\" ; homographs { \"a\" \"b\" } ;");
  // Four lines are expected: one for the missing list, two for the string list, and one from
  // WordName for the nameless word.
  LogCapture log;
  // Bad words are skipped without stopping the run, so Run still returns true and the last word
  // resolves to b.
  EXPECT_TRUE(module.Run(request.get()));
  // WordStrings shows the nameless word as "-".
  EXPECT_EQ(WordStrings(*request, "name"),
            (std::vector<std::string>{"HOM", "HOM", "-", "b"}));
  // The list of another kind is named by the reader, then by the module.
  EXPECT_EQ(log.lines().size(), 4u);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
