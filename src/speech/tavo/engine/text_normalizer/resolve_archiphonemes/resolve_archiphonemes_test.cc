// ResolveFinalSchwaFr and ResolveLiaisonsFr over hand-made word streams,
// with pronunciations of the words' own or from the request and voice
// lexicons. The symbols are one letter each: schwa S, archiphoneme symbol
// A, stress marker T.

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/text_normalizer/core/word_stream_test_util.h"
#include "speech/tavo/engine/text_normalizer/resolve_archiphonemes/resolve_final_schwa_fr.h"
#include "speech/tavo/engine/text_normalizer/resolve_archiphonemes/resolve_liaisons_fr.h"

namespace speech {
namespace tavo {
namespace {

using testing_util::AddWord;
using testing_util::NewRequest;
using testing_util::ParamsFromText;
using testing_util::WordStrings;

// Every symbol is a single character because CharIs matches only one-character symbols; the two
// sets list the vowels and liaison phones the cases below rely on.
const char kPhoneDefs[] =
    "language \"fr\" ; "
    "phone_defs.archiphonemes.symbol \"A\" ; "
    "phone_defs.archiphonemes.schwa \"S\" ; "
    "phone_defs.archiphonemes.stress \"T\" ; "
    "phone_defs.archiphonemes.vowels { \"a\" \"e\" \"i\" \"o\" } ; "
    "phone_defs.archiphonemes.liaisons { \"z\" \"t\" } ;";

// A word with its own pronunciation.
std::string Pron(const std::string& pron) {
  // Name "w" with variant "0" and its own pron, so the pron is used as it is and no lexicon is
  // consulted.
  return "name \"w\" ; variant \"0\" ; pron \"" + pron + "\" ;";
}

// The "pron" of every word after one run of `module`.
std::vector<std::string> PronsAfter(const TextNormalizerModule& module,
                                    const std::vector<std::string>& words) {
  // A fresh request per call keeps one case's words out of the next; the expectations show a word
  // left without a pron as "-".
  auto request = NewRequest();
  for (const std::string& word : words) AddWord(request.get(), word);
  EXPECT_TRUE(module.Run(request.get()));
  return WordStrings(*request, "pron");
}

// Voice entries use variant ids with the "fr." prefix. petite ends in schwa, symbol and stress,
// les ends in a liaison phone plus the symbol, and ami has two variants.
std::unique_ptr<CombinedLexicon> VoiceLexicon() {
  return CombinedFromEntries(
      "w { id: \"petite\" p { id: \"fr.0\" v: \"p e . t i . t SAT\" } "
      "s { id: \"s0\" v: \"petite\" } c: \"\" }\n"
      "w { id: \"les\" p { id: \"fr.0\" v: \"l e zA\" } "
      "s { id: \"s0\" v: \"les\" } c: \"\" }\n"
      "w { id: \"ami\" p { id: \"fr.0\" v: \"a . m i\" } "
      "p { id: \"fr.1\" v: \"k a\" } s { id: \"s0\" v: \"ami\" } c: \"\" }\n");
}

// Request-lexicon entries are looked up before the voice lexicon's.
void AddRequestEntry(SynthesisOutput* request, const std::string& id,
                     const std::string& variant, const std::string& pron) {
  LexiconProto::Entry entry;
  entry.set_id(id);
  LexiconProto::Pronunciation* p = entry.add_p();
  p->set_id(variant);
  p->set_v(pron);
  ASSERT_TRUE(request->request_lexicon_.Add(entry));
}

TEST(ResolveFinalSchwaFrTest, SettlesFinalSchwas) {
  auto params = ParamsFromText(kPhoneDefs);
  ResolveFinalSchwaFr module(params.get(), nullptr);
  ASSERT_TRUE(module.Setup());
  // The final "SAT" is schwa, archiphoneme symbol and stress marker.
  const std::string petite = Pron("p e . t i . t SAT");
  // Per the expectations, petite loses its final schwa and the boundary before it at the end of
  // the stream, or before a vowel, a silence or a word with no pron. Before a consonant or an
  // empty pron it keeps the schwa and loses only the symbol.
  const struct {
    std::vector<std::string> words;
    std::vector<std::string> prons;
  } cases[] = {
      {{}, {}},
      {{Pron("l SAT")}, {"l ST"}},
      {{petite}, {"p e . t i t"}},
      {{petite, Pron("k a")}, {"p e . t i . t ST", "k a"}},
      {{petite, Pron("a b")}, {"p e . t i t", "a b"}},
      {{petite, "name \"sil\" ; pron \"k\" ;"}, {"p e . t i t", "k"}},
      {{petite, "name \"nowhere\" ; variant \"0\" ;"}, {"p e . t i t", "-"}},
      // An empty pronunciation next: no vowel, the schwa stays.
      {{petite, Pron("")}, {"p e . t i . t ST", ""}},
      // The last boundary token goes; a '.' inside a phone is no boundary.
      {{Pron("p SAT . SAT")}, {"p ST"}},
      {{Pron("p.e SAT")}, {"p.e"}},
      {{Pron("t SAT x")}, {"t ST x"}},
      // Too short for the rules: only the symbol goes.
      {{Pron("SAT")}, {"ST"}},
      {{Pron("ATxy")}, {"Txy"}},
      {{Pron("SATx")}, {"STx"}},
      {{Pron("")}, {""}},
      {{Pron("A")}, {""}},
      // Every other symbol goes too.
      {{Pron("b oA n"), Pron("l e zA")}, {"b o n", "l e z"}},
  };
  // One module instance runs every case, so Setup happens only once.
  for (const auto& c : cases) {
    EXPECT_EQ(PronsAfter(module, c.words), c.prons)
        << ::testing::PrintToString(c.words);
  }
}

// The appended line sets symbol to "AA". The expectations show "AA" is still erased as a whole,
// but no one-character check matches it, so petite keeps its schwa and a lone "A" stays.
TEST(ResolveFinalSchwaFrTest, LongerSymbolsNeverMatch) {
  std::string text = kPhoneDefs;
  text += " phone_defs.archiphonemes.symbol \"AA\" ;";
  auto params = ParamsFromText(text);
  ResolveFinalSchwaFr module(params.get(), nullptr);
  ASSERT_TRUE(module.Setup());
  EXPECT_EQ(PronsAfter(module, {Pron("p e . t i . t SAAT"), Pron("l SAAT"),
                                Pron("b oAA n A")}),
            (std::vector<std::string>{"p e . t i . t ST", "l ST", "b o n A"}));
}

TEST(ResolveFinalSchwaFrTest, LooksUpRequestThenVoiceLexicon) {
  std::unique_ptr<CombinedLexicon> voice = VoiceLexicon();
  auto params = ParamsFromText(kPhoneDefs);
  ResolveFinalSchwaFr module(params.get(), voice.get());
  ASSERT_TRUE(module.Setup());
  auto request = NewRequest();
  // Request entries for chat and ami; ami's request pron "k o" must win over the voice lexicon's
  // "a . m i".
  AddRequestEntry(request.get(), "chat", "fr.0", "S a");
  AddRequestEntry(request.get(), "ami", "fr.0", "k o");
  AddWord(request.get(), "name \"petite\" ;");
  AddWord(request.get(), "name \"chat\" ; variant \"0\" ;");
  AddWord(request.get(), "name \"petite\" ; variant \"0\" ;");
  AddWord(request.get(), "name \"ami\" ; variant \"0\" ;");
  // Variant 7 is in neither lexicon, so this word ends up with no pron and an error is logged.
  AddWord(request.get(), "name \"petite\" ; variant \"7\" ;");
  AddWord(request.get(), "name \"petite\" ; pron \"m o\" ;");
  // A word with no name at all: the module logs the skip and the word shows as "-".
  AddWord(request.get(), "spelling \"nameless\" ;");
  LogCapture log;
  EXPECT_TRUE(module.Run(request.get()));
  EXPECT_EQ(
      WordStrings(*request, "pron"),
      (std::vector<std::string>{"p e . t i . t ST", "S a", "p e . t i . t ST",
                                "k o", "-", "m o", "-"}));
  // Exactly these three messages in this order, with the missing variant in its unquoted error
  // form.
  EXPECT_THAT(log.Summary(),
              ::testing::ElementsAre(
                  "4 Word without a name skipped: spelling \"nameless\" ; ",
                  "4 petite is not in any lexicon. Hence, it does not have a "
                  "pronunciation",
                  "4 Missing variant_id for petite. Setting it to 0."));
}

TEST(ResolveFinalSchwaFrTest, CompressedVoiceLexiconNeedsNoLanguage) {
  std::unique_ptr<CombinedLexicon> voice = VoiceLexicon();
  testing_util::CompressedCopy compressed(*voice);
  ASSERT_NE(compressed.lexicon, nullptr);
  std::string text = kPhoneDefs;
  // Erases everything through the first ';', which removes the leading "language" definition.
  text.erase(0, text.find(';') + 1);  // No "language".
  auto params = ParamsFromText(text);
  ResolveFinalSchwaFr module(params.get(), compressed.lexicon.get());
  ASSERT_TRUE(module.Setup());
  // Variant "1" of ami still finds its "fr.1" pronunciation "k a" in the compressed copy.
  EXPECT_EQ(PronsAfter(module, {"name \"petite\" ; variant \"0\" ;",
                                "name \"ami\" ; variant \"1\" ;"}),
            (std::vector<std::string>{"p e . t i . t ST", "k a"}));
  // The same params without a language make Setup fail over the uncompressed lexicon; the capture
  // takes the error it logs.
  ResolveFinalSchwaFr combined(params.get(), voice.get());
  LogCapture log;
  EXPECT_FALSE(combined.Setup());
}

TEST(ResolveLiaisonsFrTest, SettlesLiaisons) {
  auto params = ParamsFromText(kPhoneDefs);
  ResolveLiaisonsFr module(params.get(), nullptr);
  ASSERT_TRUE(module.Setup());
  // les ends in the liaison phone z plus the symbol.
  const std::string les = Pron("l e zA");
  // Per the expectations, z is kept without the symbol only when the next word's pron starts with
  // a vowel. A consonant, a silence, a proper name, a missing or empty pron, or the end of the
  // stream drops both z and the symbol.
  const struct {
    std::vector<std::string> words;
    std::vector<std::string> prons;
  } cases[] = {
      {{}, {}},
      {{les, Pron("a m i")}, {"l e z", "a m i"}},
      {{les, Pron("k a")}, {"l e", "k a"}},
      {{les, "name \"sil\" ; pron \"a\" ;"}, {"l e", "a"}},
      {{les, "name \"anne\" ; proper true ; pron \"a n\" ;"}, {"l e", "a n"}},
      {{les, "name \"nowhere\" ; variant \"0\" ;"}, {"l e", "-"}},
      {{les, Pron("")}, {"l e", ""}},
      {{les}, {"l e"}},
      // Not a liaison phone before the symbol.
      {{Pron("l e kA"), Pron("a")}, {"l e kA", "a"}},
      {{Pron("A")}, {"A"}},
      // Two characters: kept whole unless the liaison is made.
      {{Pron("zA")}, {"zA"}},
      {{Pron("zA"), Pron("o")}, {"z", "o"}},
      // Settled words before: the next word's "pron" is already written.
      {{les, les, Pron("e")}, {"l e", "l e z", "e"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PronsAfter(module, c.words), c.prons)
        << ::testing::PrintToString(c.words);
  }
}

// les has no variant, so the quoted warning is logged once and its voice pron "l e zA" is found
// under the qualified id. ami's "a . m i" starts with a vowel, so the liaison is made.
TEST(ResolveLiaisonsFrTest, LooksUpWithQualifiedVariants) {
  std::unique_ptr<CombinedLexicon> voice = VoiceLexicon();
  auto params = ParamsFromText(kPhoneDefs);
  ResolveLiaisonsFr module(params.get(), voice.get());
  ASSERT_TRUE(module.Setup());
  LogCapture log;
  EXPECT_EQ(
      PronsAfter(module, {"name \"les\" ;", "name \"ami\" ; variant \"0\" ;"}),
      (std::vector<std::string>{"l e z", "a . m i"}));
  EXPECT_THAT(log.Summary(),
              ::testing::ElementsAre(
                  "3 Missing variant_id for \"les\". Setting it to 0."));
}

// Each case deletes one parameter and expects Setup to fail with exactly that module's message;
// the liaison module is not checked for schwa or stress.
TEST(ResolveArchiphonemesTest, SetupNeedsEveryParameter) {
  const struct {
    bool liaisons;
    std::string drop;
    std::string message;
  } cases[] = {
      {false, "symbol",
       "4 Phonology file does note contain an archiphoneme symbol."},
      {false, "schwa", "4 Phonology file does note contain a schwa phoneme."},
      {false, "vowels",
       "4 Phonology file does not contain a vector of vowels."},
      {false, "stress", "4 Phonology file does note contain a stress marker."},
      {true, "symbol",
       "4 Phonology file does note contain an archiphoneme symbol"},
      {true, "liaisons",
       "4 Phonology file does not contain a vector of liaison phonemes"},
      {true, "vowels", "4 Phonology file does not contain a vector of vowels"},
  };
  for (const auto& c : cases) {
    std::string text = kPhoneDefs;
    // The trailing space limits the search to the exact leaf name.
    const size_t at = text.find("phone_defs.archiphonemes." + c.drop + " ");
    ASSERT_NE(at, std::string::npos);
    // Removes the definition up to and including its closing ';'.
    text.erase(at, text.find(';', at) + 1 - at);
    auto params = ParamsFromText(text);
    std::unique_ptr<TextNormalizerModule> module;
    if (c.liaisons) {
      module.reset(new ResolveLiaisonsFr(params.get(), nullptr));
    } else {
      module.reset(new ResolveFinalSchwaFr(params.get(), nullptr));
    }
    LogCapture log;
    EXPECT_FALSE(module->Setup()) << c.drop;
    EXPECT_THAT(log.Summary(), ::testing::ElementsAre(c.message));
  }
  // Values of the wrong kind.
  std::string text = kPhoneDefs;
  // Appended after the list, this string gives vowels the wrong kind, and Setup must fail; its
  // message is not checked.
  text += " phone_defs.archiphonemes.vowels \"a\" ;";
  auto params = ParamsFromText(text);
  ResolveLiaisonsFr module(params.get(), nullptr);
  LogCapture log;
  EXPECT_FALSE(module.Setup());
}

}  // namespace
}  // namespace tavo
}  // namespace speech
