// ResolveVariantsBasic and ResolveVariantsDefault over hand-made word
// streams and a small combined lexicon; a homograph and variant chain run
// by the controller.

#include "speech/tavo/engine/text_normalizer/resolve_variants/resolve_variants_basic.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/text_normalizer/core/text_normalizer_controller.h"
#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module_factory.h"
#include "speech/tavo/engine/text_normalizer/core/word_stream_test_util.h"

namespace speech {
namespace tavo {
namespace {

using testing_util::AddWord;
using testing_util::NewRequest;
using testing_util::ParamsFromText;
using testing_util::WordStrings;

// Builds one lexicon entry as text; pronunciation i gets id "en.i", and index 1 is the one taken
// for variant "1". The spelling defaults to the id.
std::string Entry(const std::string& id, const std::vector<std::string>& prons,
                  const std::string& spelling = "") {
  std::string text = "w { id: \"" + id + "\"";
  for (size_t i = 0; i < prons.size(); ++i) {
    text +=
        " p { id: \"en." + std::to_string(i) + "\" v: \"" + prons[i] + "\" }";
  }
  return text + " s { id: \"s0\" v: \"" + (spelling.empty() ? id : spelling) +
         "\" } c: \"\" }\n";
}

// Function words have two pronunciations and "of" has one. "apple" starts with a stressed vowel,
// "blank" has only blanks, and "read" is a spelling of two ids.
std::unique_ptr<CombinedLexicon> VoiceLexicon() {
  return CombinedFromEntries(
      Entry("the", {"dh ax", "dh iy1"}) + Entry("and", {"ae1 n d", "ax n"}) +
      Entry("to", {"t uw1", "t ax"}) + Entry("of", {"ax1 v"}) +
      Entry("it", {"ih1 t", "ax t"}) + Entry("cat", {"k ae1 t", "k a t"}) +
      Entry("apple", {"a1 . p l"}) + Entry("blank", {"   "}) +
      Entry("sil", {"sil", "sil"}) +
      Entry("read_present", {"r iy1 d"}, "read") +
      Entry("read_past", {"r eh1 d"}, "read"));
}

// The lists keep "the" full before a vowel, "and" next to a phrase edge, and "to" full always.
// "sil" is in the function list too, so it stays "0" only because the module itself excludes it.
const char kParams[] =
    "phone_defs.vowel { \"a\" \"ax\" \"iy\" } ; "
    "text_norm.variants.reduce_except_next_vowel { \"the\" } ; "
    "text_norm.variants.reduce_except_init_final { \"and\" } ; "
    "text_norm.variants.reduce_never { \"to\" } ; "
    "word_type.function { \"the\" \"and\" \"to\" \"of\" \"it\" \"sil\" } ;";

TEST(ResolveVariantsBasicTest, ReducesFunctionWordsWhereTheListsAllow) {
  std::unique_ptr<CombinedLexicon> lexicon = VoiceLexicon();
  auto params = ParamsFromText(kParams);
  ResolveVariantsBasic module(params.get(), lexicon.get());
  ASSERT_TRUE(module.Setup());
  // Words are given in text order. A "=7" suffix presets the variant, which must come out
  // unchanged.
  const struct {
    std::vector<std::string> words;  // "name" or "name=variant"
    std::vector<std::string> variants;
  } cases[] = {
      {{}, {}},
      {{"cat", "it", "cat"}, {"0", "1", "0"}},
      {{"cat", "to", "cat"}, {"0", "0", "0"}},
      {{"cat", "of", "cat"}, {"0", "0", "0"}},
      // Before a vowel with a stress digit, a consonant, at the end.
      {{"cat", "the", "apple"}, {"0", "0", "0"}},
      {{"cat", "the", "cat"}, {"0", "1", "0"}},
      {{"cat", "the"}, {"0", "1"}},
      // A first phone of blanks only, and a word in no lexicon.
      {{"cat", "the", "blank"}, {"0", "1", "0"}},
      {{"cat", "the", "zzz"}, {"0", "1", "0"}},
      // Next to phrase edges.
      {{"cat", "and"}, {"0", "0"}},
      {{"cat", "and", "sil"}, {"0", "0", "0"}},
      {{"sil", "and", "cat"}, {"0", "0", "0"}},
      {{"cat", "and", "cat"}, {"0", "1", "0"}},
      {{"sil"}, {"0"}},
      // A word with a variant keeps it and passes the flags on.
      {{"cat", "the", "apple=7"}, {"0", "1", "7"}},
      {{"cat", "and", "cat=7"}, {"0", "0", "7"}},
      {{"cat", "the", "cat=7", "apple"}, {"0", "0", "7", "0"}},
  };
  for (const auto& c : cases) {
    auto request = NewRequest();
    for (const std::string& word : c.words) {
      // Without '=', find gives npos, and substr then keeps the whole word.
      const size_t equals = word.find('=');
      std::string features = "name \"" + word.substr(0, equals) + "\" ;";
      if (equals != std::string::npos) {
        features += " variant \"" + word.substr(equals + 1) + "\" ;";
      }
      AddWord(request.get(), features);
    }
    EXPECT_TRUE(module.Run(request.get()));
    EXPECT_EQ(WordStrings(*request, "variant"), c.variants)
        << ::testing::PrintToString(c.words);
  }
}

TEST(ResolveVariantsBasicTest, SetupNeedsEveryList) {
  // Each case removes one entry and expects Setup to fail with that entry's message only.
  const struct {
    std::string drop;
    std::string message;
  } cases[] = {
      {"phone_defs.vowel", "4 Cannot find vowel list in params"},
      {"text_norm.variants.reduce_except_next_vowel",
       "4 Textnorm params does not contain reduce_except_next_vowel "
       "textnorm.variants.reduce_except_next_vowel = { \"foo\", ...,} ;"},
      {"text_norm.variants.reduce_except_init_final",
       "4 Textnorm params does not contain reduce_except_init_final "
       "textnorm.variants.reduce_except_init_final = { \"foo\", ...,} ;"},
      {"text_norm.variants.reduce_never",
       "4 Textnorm params does not contain reduce_never "
       "textnorm.variants.reduce_never = { \"foo\", ...,} ;"},
      {"word_type.function",
       "4 Textnorm params does not contain word_type.function "
       "word_type.function = { \"foo\", ...,} ;"},
  };
  for (const auto& c : cases) {
    std::string text = kParams;
    // The trailing space keeps the key from matching a longer one. The erase runs up to and
    // including the entry's ';'.
    const size_t at = text.find(c.drop + " ");
    ASSERT_NE(at, std::string::npos);
    text.erase(at, text.find(';', at) + 1 - at);
    auto params = ParamsFromText(text);
    ResolveVariantsBasic module(params.get(), nullptr);
    LogCapture log;
    EXPECT_FALSE(module.Setup()) << c.drop;
    EXPECT_THAT(log.Summary(), ::testing::ElementsAre(c.message));
  }
  // No parameters at all, so the vowel check fails first.
  auto empty = ParamsFromText("");
  ResolveVariantsBasic module(empty.get(), nullptr);
  LogCapture log;
  EXPECT_FALSE(module.Setup());
  // A list of another kind fails too.
  std::string text = kParams;
  // Adds word_type.function again, as a plain string instead of a list, and Setup must then fail.
  text += " word_type.function \"the\" ;";
  auto wrong = ParamsFromText(text);
  ResolveVariantsBasic wrong_module(wrong.get(), nullptr);
  EXPECT_FALSE(wrong_module.Setup());
}

TEST(ResolveVariantsDefaultTest, FillsOnlyMissingVariants) {
  // This module reads no parameters and no lexicon, so both are null.
  ResolveVariantsDefault module(nullptr, nullptr);
  auto request = NewRequest();
  AddWord(request.get(), "name \"a\" ; variant \"x\" ;");
  AddWord(request.get(), "name \"b\" ;");
  AddWord(request.get(), "spelling \"c\" ;");
  // Setup is not overridden in this class, and the test expects it to succeed with null
  // parameters.
  EXPECT_TRUE(module.Setup());
  EXPECT_TRUE(module.Run(request.get()));
  EXPECT_EQ(WordStrings(*request, "variant"),
            (std::vector<std::string>{"x", "0", "0"}));
}

TEST(ResolveVariantsDefaultTest, ChainLeavesLexiconWordsWithVariants) {
  std::unique_ptr<CombinedLexicon> lexicon = VoiceLexicon();
  // The controller is set up from the module names in text_norm.modules and from the homograph
  // defaults.
  auto params = ParamsFromText(
      "text_norm.modules { \"ResolveHomographsBasic\" "
      "\"ResolveVariantsDefault\" } ; "
      "text_norm.homographs.defaults { \"read_past\" } ;");
  TextNormalizerController controller;
  ASSERT_TRUE(controller.Setup(params.get(), lexicon.get()));
  auto request = NewRequest();
  // What a verbalizer leaves: pauses around the words, a placeholder for a
  // spelling with several word ids.
  AddWord(request.get(), "name \"sil\" ;");
  AddWord(request.get(), "name \"cat\" ; spelling \"cat\" ;");
  // Two placeholders for "read". The expected names show read_past taken where it is a candidate,
  // and read_present where it is the only one.
  AddWord(request.get(),
          "name \"HOM\" ; spelling \"read\" ; "
          "homographs { \"read_present\" \"read_past\" } ;");
  AddWord(request.get(),
          "name \"HOM\" ; spelling \"read\" ; "
          "homographs { \"read_present\" } ;");
  AddWord(request.get(), "name \"sil\" ;");
  EXPECT_TRUE(controller.Run(request.get()));
  EXPECT_EQ(WordStrings(*request, "name"),
            (std::vector<std::string>{"sil", "cat", "read_past", "read_present",
                                      "sil"}));
  // Every name left must be a lexicon entry, so no "HOM" placeholder survives.
  for (const std::string& name : WordStrings(*request, "name")) {
    EXPECT_TRUE(lexicon->Contains(name)) << name;
  }
  // None of the five words had a variant, so ResolveVariantsDefault gives each of them "0".
  EXPECT_EQ(WordStrings(*request, "variant"), std::vector<std::string>(5, "0"));
}

TEST(ResolveVariantsDefaultTest, WordStreamModulesAreRegistered) {
  // Each of these names must be found by the factory, which is how text_norm.modules names a
  // module.
  for (const char* name :
       {"ResolveHomographsBasic", "ResolveHomographsDefault",
        "ResolveHomographsEn", "ResolveVariantsBasic", "ResolveVariantsDefault",
        "ResolveVariantsFr", "ResolveFinalSchwaFr", "ResolveLiaisonsFr"}) {
    EXPECT_NE(TextNormalizerModuleFactory::Find(name), nullptr) << name;
  }
}

}  // namespace
}  // namespace tavo
}  // namespace speech
