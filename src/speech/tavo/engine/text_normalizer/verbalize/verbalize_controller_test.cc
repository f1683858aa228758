/*
 * Exercises the controller through TestController, an FstVerbalizer whose class operations each
 * add one fixed word named after the class, so the word names show which operation Dispatch chose
 * and with which flag, and whose using-declarations expose the fields Setup fills. Setup tests
 * parse parameter text into a TreeMap and compare those fields and the captured log lines. Run
 * tests append tokens built from feature text to a fresh request, run over a five-word lexicon and
 * compare word, phrase and alternative strings. The last test loads a number grammar through
 * project files.
 */
#include "speech/tavo/engine/text_normalizer/verbalize/verbalize_controller.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/flags.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/project_file.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_test_util.h"
#include "speech/tavo/engine/text_normalizer/core/word_stream_test_util.h"
#include "speech/tavo/engine/text_normalizer/verbalize/fst_verbalizer.h"
#include "speech/tavo/engine/text_normalizer/verbalize/number_grammar_for_test.h"

namespace speech {
namespace tavo {
namespace {

using testing_util::NewRequest;
using testing_util::ParamsFromText;
using testing_util::WordStrings;

// The definitions of the English test voice.
const char kDefinitions[] =
    "language \"en-us\" ; language_code \"en\" ; "
    "text_norm.verbalize.en.measure.kg { \"kilogram\" \"kilograms\" } ; "
    "text_norm.verbalize.en.currency.usd { \"dollar\" \"dollars\" \"cent\" "
    "\"cents\" \"and\" } ; "
    "text_norm.verbalize.en.currency.gbp { \"pound\" } ; "
    "text_norm.verbalize.en.phrase_punct { \",\" \".\" } ; "
    "text_norm.verbalize.en.phrase_punct_spaced { \"-\" } ; "
    "text_norm.verbalize.en.negative_number_wordid \"minus\" ; ";

// Shows what Setup read; each class operation says its class as a word.
class TestController : public FstVerbalizer {
 public:
  using FstVerbalizer::FstVerbalizer;
  // Demands only the cardinal transducer; the last test expects loading an archive without it to
  // fail with a message naming it.
  bool CheckGrammars() const override {
    return grammar_->CheckTransducer("CARDINAL_NUMBER_NAME");
  }

// Each generated override appends one word named after its class, so the chosen operation is
// visible in the word names.
#define TAVO_TEST_OPERATION(Name, word)                            \
  void Name(LinguisticUtterance* utterance, LinguisticItem* token) \
      const override {                                             \
    AddWords(utterance, token, word);                              \
  }
  TAVO_TEST_OPERATION(VerbalizeDecimal, "decimal")
  TAVO_TEST_OPERATION(VerbalizeOrdinal, "ordinal")
  TAVO_TEST_OPERATION(VerbalizeMeasure, "measure")
  TAVO_TEST_OPERATION(VerbalizePercentage, "percent")
  TAVO_TEST_OPERATION(VerbalizeElectronic, "electronic")
  TAVO_TEST_OPERATION(VerbalizeScore, "score")
  TAVO_TEST_OPERATION(VerbalizeDate, "date")
  TAVO_TEST_OPERATION(VerbalizeTime, "time")
  TAVO_TEST_OPERATION(VerbalizeFraction, "fraction")
  TAVO_TEST_OPERATION(VerbalizeLetterSequence, "lseq")
  TAVO_TEST_OPERATION(VerbalizeMoney, "money")
  TAVO_TEST_OPERATION(VerbalizeTelephoneNumber, "telephone")
#undef TAVO_TEST_OPERATION
  void VerbalizeDigits(LinguisticUtterance* utterance, LinguisticItem* token,
                       bool flag) const override {
    // The flag shows in the word: Dispatch passes true for "cardinal", giving "cardinal_flag", and
    // false for "digit".
    AddWords(utterance, token, flag ? "digit_flag" : "digit");
  }
  void VerbalizeCardinal(LinguisticUtterance* utterance, LinguisticItem* token,
                         bool flag) const override {
    AddWords(utterance, token, flag ? "cardinal_flag" : "cardinal");
  }

  using VerbalizeController::currency_defs_;
  using VerbalizeController::measure_defs_;
  using VerbalizeController::negative_number_wordid_;
  using VerbalizeController::phrase_punct_;
  using VerbalizeController::phrase_punct_spaced_;
  using VerbalizeController::verbatim_map_;
};

// "&" is listed twice, so the map holds two entries and keeps the later "ampersand"; the empty log
// shows that a complete definition set causes no warning or error.
TEST(VerbalizeControllerSetupTest, ReadsTheDefinitions) {
  auto params = ParamsFromText(
      std::string(kDefinitions) +
      "text_norm.verbalize.en.verbatim_spellings { \"&\" \"é\" \"&\" } ; "
      "text_norm.verbalize.en.verbatim_wordids { \"and\" \"e_letter\" "
      "\"ampersand\" } ;");
  TestController controller(params.get(), nullptr);
  LogCapture log;
  ASSERT_TRUE(controller.Setup());
  EXPECT_TRUE(log.lines().empty());
  ASSERT_NE(nullptr, controller.measure_defs_);
  EXPECT_TRUE(controller.measure_defs_->contains("kg"));
  ASSERT_NE(nullptr, controller.currency_defs_);
  EXPECT_TRUE(controller.currency_defs_->contains("usd"));
  EXPECT_EQ(std::set<std::string>({",", "."}), controller.phrase_punct_);
  EXPECT_EQ(std::set<std::string>({"-"}), controller.phrase_punct_spaced_);
  EXPECT_EQ("minus", controller.negative_number_wordid_);
  // A spelling listed twice keeps its later word string.
  EXPECT_EQ(2u, controller.verbatim_map_.size());
  EXPECT_EQ("ampersand", controller.verbatim_map_["&"]);
  EXPECT_EQ("e_letter", controller.verbatim_map_["é"]);
}

// Language "en-us" makes Setup try text_norm.verbalize.en-us first, so "negative" wins over the
// "minus" under code "en".
TEST(VerbalizeControllerSetupTest, MinusWordUnderTheLanguageNameWins) {
  auto params = ParamsFromText(
      std::string(kDefinitions) +
      "text_norm.verbalize.en-us.negative_number_wordid \"negative\" ;");
  TestController controller(params.get(), nullptr);
  LogCapture log;
  ASSERT_TRUE(controller.Setup());
  EXPECT_EQ("negative", controller.negative_number_wordid_);
}

// Each case leaves out one definition and expects the last line at its level. Only a missing
// language code, language, subtree, measure or currency map makes Setup fail; missing phrase
// punctuation logs an error and missing verbatim lists a warning, both with true.
TEST(VerbalizeControllerSetupTest, MissingDefinitions) {
  const struct {
    const char* params;
    bool result;
    LogLevel level;
    const char* message;
  } cases[] = {
      {"language \"en-us\" ;", false, Error,
       "Params: missing definition for 'language_code'"},
      {"language_code \"en\" ;", false, Error,
       "Params: missing definition for 'language'"},
      {"language \"en-us\" ; language_code \"en\" ; "
       "text_norm.verbalize.de.measure.kg { \"kilo\" } ;",
       false, Error, "Missing verbalization definitions in params"},
      {"language \"en-us\" ; language_code \"en\" ; "
       "text_norm.verbalize.en.currency.usd { \"dollar\" } ;",
       false, Error,
       "Missing defintions for measure verbalization definitions"},
      // A measure entry that is not a map counts as missing.
      {"language \"en-us\" ; language_code \"en\" ; "
       "text_norm.verbalize.en.measure \"kg\" ; "
       "text_norm.verbalize.en.currency.usd { \"dollar\" } ;",
       false, Error,
       "Missing defintions for measure verbalization definitions"},
      {"language \"en-us\" ; language_code \"en\" ; "
       "text_norm.verbalize.en.measure.kg { \"kilo\" } ;",
       false, Error,
       "Missing defintions for currency verbalization definitions"},
      {"language \"en-us\" ; language_code \"en\" ; "
       "text_norm.verbalize.en.measure.kg { \"kilo\" } ; "
       "text_norm.verbalize.en.currency.usd { \"dollar\" } ;",
       true, Error, "Missing definitions for phrase break punct definitions"},
      {kDefinitions, true, Warn, "Missing verbatim spellings definitions"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    auto params = ParamsFromText(c.params);
    TestController controller(params.get(), nullptr);
    LogCapture log;
    EXPECT_EQ(c.result, controller.Setup());
    // The assertion stops the test at the first case that logged nothing at its level.
    ASSERT_FALSE(log.Texts(c.level).empty());
    // A value of another kind is reported first.
    EXPECT_EQ(c.message, log.Texts(c.level).back());
  }
}

// Three spellings against two ids make Setup fail with one error and dump three rows, each column
// right-aligned in 20 characters; the row for "c" shows its missing id as an empty 20-character
// column.
TEST(VerbalizeControllerSetupTest, VerbatimListsOfDifferentLengths) {
  auto params = ParamsFromText(
      std::string(kDefinitions) +
      "text_norm.verbalize.en.verbatim_spellings { \"a\" \"b\" \"c\" } ; "
      "text_norm.verbalize.en.verbatim_wordids { \"a_letter\" \"b_letter\" "
      "} ;");
  TestController controller(params.get(), nullptr);
  LogCapture log;
  EXPECT_FALSE(controller.Setup());
  EXPECT_EQ(std::vector<std::string>(
                {"Verbatim definitions have different number of spellings "
                 "and wordids: 3 vs 2"}),
            log.Texts(Error));
  EXPECT_EQ(std::vector<std::string>({"                   a             "
                                      "a_letter\n",
                                      "                   b             "
                                      "b_letter\n",
                                      "                   c                 "
                                      "    \n"}),
            log.Texts(Verbatim));
}

TEST(VerbalizeControllerTest, CurrencyDefinitions) {
  auto params = ParamsFromText(kDefinitions);
  TestController controller(params.get(), nullptr);
  {
    // Setup runs inside its own capture because kDefinitions lacks the verbatim lists and warns
    // about them; the per-case captures then see only GetCurrencyDef's lines.
    LogCapture quiet;
    ASSERT_TRUE(controller.Setup());
  }
  // The code is lowered before look-up ("USD"); a definition is padded ("gbp", length 3) or cut
  // ("usd", length 2) with a warning but still true; an unknown or dotted code gives false with
  // `length` copies of its letters, each spelled " <c>_letter".
  const struct {
    const char* currency;
    int length;
    bool result;
    std::vector<std::string> definition;
    const char* warning;
  } cases[] = {
      {"USD", 5, true, {"dollar", "dollars", "cent", "cents", "and"}, nullptr},
      {"gbp",
       3,
       true,
       {"pound", "", ""},
       "Params definition for currency \"gbp\" has wrong length"},
      {"usd",
       2,
       true,
       {"dollar", "dollars"},
       "Params definition for currency \"usd\" has wrong length"},
      {"xyz",
       2,
       false,
       {" x_letter y_letter z_letter",
        " x_letter y_letter "
        "z_letter"},
       "Params does not contain a definition for currency \"xyz\""},
      // A code that would be read as a path is not looked up.
      {"usd.x",
       1,
       false,
       {" u_letter s_letter d_letter ._letter x_letter"},
       "Params does not contain a definition for currency \"usd.x\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.currency);
    auto parse =
        ParamsFromText(std::string("currency \"") + c.currency + "\" ;");
    // Starts non-empty to show that every path replaces the old contents.
    std::vector<std::string> definition = {"old"};
    LogCapture log;
    EXPECT_EQ(c.result,
              controller.GetCurrencyDef(*parse, c.length, &definition));
    EXPECT_EQ(c.definition, definition);
    if (c.warning == nullptr) {
      EXPECT_TRUE(log.lines().empty());
    } else {
      EXPECT_EQ(std::vector<std::string>({c.warning}), log.Texts(Warn));
    }
  }
  // The usd example: five copies of the spelled code.
  auto parse = ParamsFromText("currency \"usd\" ;");
  // Setup is never run on `bare`, so currency_defs_ stays null and even "usd" falls back to its
  // spelled code.
  TestController bare(ParamsFromText("language \"en-us\" ;").get(), nullptr);
  std::vector<std::string> definition;
  LogCapture log;
  EXPECT_FALSE(bare.GetCurrencyDef(*parse, 5, &definition));
  EXPECT_EQ(std::vector<std::string>(5, " u_letter s_letter d_letter"),
            definition);
}

// The words of the request lexicon-free tests.
std::unique_ptr<CombinedLexicon> TestLexicon() {
  // The five ids are the words the Run tests expect to survive the final lexicon check; "xyz" is
  // left out so that it gets rejected.
  std::string entries;
  for (const char* id : {"hello", "world", "sil", "cardinal_flag", "and"}) {
    entries += std::string("w { id: \"") + id +
               "\" p { id: \"en.0\" v: \"a\" } s { id: \"s0\" v: \"" + id +
               "\" } c: \"\" }\n";
  }
  return CombinedFromEntries(entries);
}

LinguisticItem* AddToken(SynthesisOutput* request, const std::string& text) {
  // Parses the feature text into a new token at the end of the stream; a parse failure reports the
  // text.
  LinguisticItem* token = request->utterance_->tokens().Append();
  EXPECT_TRUE(TreeMap::StringToTreeMap(text, token, nullptr)) << text;
  return token;
}

// "name" of each phrase item with the names of its first and last tokens.
std::vector<std::string> Phrases(const SynthesisOutput& request) {
  // Each phrase as "<name>:<first token>-<last token>", e.g. "sil:,-,".
  std::vector<std::string> phrases;
  for (const LinguisticItem* p = request.utterance_->phrases().head();
       p != nullptr; p = p->next()) {
    phrases.push_back(*(*p)["name"]->sval + ":" +
                      *(*p->first_daughter())["name"]->sval + "-" +
                      *(*p->last_daughter())["name"]->sval);
  }
  return phrases;
}

class VerbalizeControllerRunTest : public ::testing::Test {
 protected:
  // The verbatim map sends & to "and" and x to "xyz"; the test lexicon goes in as the voice
  // lexicon, and Setup must succeed.
  VerbalizeControllerRunTest()
      : params_(ParamsFromText(
            std::string(kDefinitions) +
            "text_norm.verbalize.en.verbatim_spellings { \"&\" \"x\" } ; "
            "text_norm.verbalize.en.verbatim_wordids { \"and\" \"xyz\" } ;")),
        lexicon_(TestLexicon()),
        controller_(params_.get(), lexicon_.get()),
        request_(NewRequest()) {
    EXPECT_TRUE(controller_.Setup());
    // The host's lower-case map of the capitals these tests use.
    Utf8CaseConverterImpBrivoNorix::SetLowercaseMap("HN", "hn");
  }
  ~VerbalizeControllerRunTest() override {
    // Resets the map so later tests do not see these capitals.
    Utf8CaseConverterImpBrivoNorix::SetLowercaseMap("", "");
  }

  std::unique_ptr<TreeMap> params_;
  std::unique_ptr<CombinedLexicon> lexicon_;
  TestController controller_;
  std::unique_ptr<SynthesisOutput> request_;
};

// "," is in phrase_punct_ and "." ends the utterance, so both get "sil"; "Hello" is lowered for
// look-up and spelling, while the phrase items keep the token names.
TEST_F(VerbalizeControllerRunTest, WordsPausesAndPhrases) {
  AddToken(request_.get(), "type \"WORD\" ; name \"Hello\" ;");
  AddToken(request_.get(), "type \"PUNCT\" ; name \",\" ; next_space 1 ;");
  AddToken(request_.get(), "type \"WORD\" ; name \"world\" ;");
  AddToken(request_.get(), "type \"PUNCT\" ; name \".\" ;");
  LogCapture log;
  ASSERT_TRUE(controller_.Run(request_.get()));
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(std::vector<std::string>({"hello", "sil", "world", "sil"}),
            WordStrings(*request_, "name"));
  // The pause words have no "spelling", shown here as "-".
  EXPECT_EQ(std::vector<std::string>({"hello", "-", "world", "-"}),
            WordStrings(*request_, "spelling"));
  EXPECT_EQ(std::vector<std::string>({"phrase:Hello-Hello", "sil:,-,",
                                      "phrase:world-world", "sil:.-."}),
            Phrases(*request_));
}

// The first "!" finds no word and pauses; the second follows a pause, so only the rule for an
// utterance ending after a single word gives it one.
TEST_F(VerbalizeControllerRunTest, TwoFinalPunctuationTokens) {
  AddToken(request_.get(), "type \"PUNCT\" ; name \"!\" ;");
  AddToken(request_.get(), "type \"PUNCT\" ; name \"!\" ;");
  ASSERT_TRUE(controller_.Run(request_.get()));
  EXPECT_EQ(std::vector<std::string>({"sil", "sil"}),
            WordStrings(*request_, "name"));
}

// Without pause tokens, one phrase runs from the first token to the last.
TEST_F(VerbalizeControllerRunTest, UtteranceWithoutPauseIsOnePhrase) {
  AddToken(request_.get(), "type \"WORD\" ; name \"hello\" ;");
  AddToken(request_.get(), "type \"WORD\" ; name \"world\" ;");
  ASSERT_TRUE(controller_.Run(request_.get()));
  EXPECT_EQ(std::vector<std::string>({"phrase:hello-world"}),
            Phrases(*request_));
}

// "Nowhere" is lowered to "nowhere", which neither lexicon holds, so Run fails on the first token
// before "hello" is reached and no word is made.
TEST_F(VerbalizeControllerRunTest, UnknownWordEndsRun) {
  AddToken(request_.get(), "type \"WORD\" ; name \"Nowhere\" ;");
  AddToken(request_.get(), "type \"WORD\" ; name \"hello\" ;");
  LogCapture log;
  EXPECT_FALSE(controller_.Run(request_.get()));
  EXPECT_EQ(std::vector<std::string>(
                {"No entry in lexicon found for spelling nowhere\n"}),
            log.Texts(Error));
  EXPECT_TRUE(request_->utterance_->words().empty());
}

// "12" as cardinal gives "cardinal_flag"; "&x?" gives "and" and "xyz" and a warning for "?";
// status "skip" keeps "13" silent; the unknown class logs an error and adds nothing. The final
// check then removes "xyz", absent from both lexicons, so two words remain with their classes.
TEST_F(VerbalizeControllerRunTest, ClassifiedTokensAndUnknownWordIds) {
  AddToken(request_.get(),
           "type \"NAW\" ; name \"12\" ; status \"ok\" ; "
           "semiotic_class \"cardinal\" ;");
  AddToken(request_.get(),
           "type \"NAW\" ; name \"&x\" ; status \"ok\" ; "
           "semiotic_class \"verbatim\" ; parse.verbatim \"&x?\" ;");
  AddToken(request_.get(),
           "type \"NAW\" ; name \"13\" ; status \"skip\" ; "
           "semiotic_class \"cardinal\" ;");
  AddToken(request_.get(),
           "type \"NAW\" ; name \"1-2\" ; status \"ok\" ; "
           "semiotic_class \"unheard_of\" ;");
  LogCapture log;
  ASSERT_TRUE(controller_.Run(request_.get()));
  EXPECT_EQ(std::vector<std::string>({"cardinal_flag", "and"}),
            WordStrings(*request_, "name"));
  EXPECT_EQ(std::vector<std::string>({"cardinal", "verbatim"}),
            WordStrings(*request_, "semiotic_class"));
  EXPECT_EQ(
      std::vector<std::string>({"Failed to find verbatim rule for character ?",
                                "Illegal wordids generated: [xyz ]"}),
      log.Texts(Warn));
  EXPECT_EQ(std::vector<std::string>(
                {"Can't yet verbalise tokens 1-2 of type unheard_of\n"}),
            log.Texts(Error));
}

// Runs of spaces yield no empty ids; the token spans both words, and a string of spaces adds
// nothing and returns null.
TEST_F(VerbalizeControllerRunTest, AddWordsSplitsAtSpaces) {
  LinguisticItem* token =
      AddToken(request_.get(), "type \"WORD\" ; name \"a\" ;");
  LinguisticItem* last =
      controller_.AddWords(request_->utterance_, token, "  hello   world  ");
  EXPECT_EQ(std::vector<std::string>({"hello", "world"}),
            WordStrings(*request_, "name"));
  EXPECT_EQ(std::vector<std::string>({"WORD", "WORD"}),
            WordStrings(*request_, "type"));
  EXPECT_EQ(last, token->last_daughter());
  EXPECT_EQ(request_->utterance_->words().head(), token->first_daughter());
  EXPECT_EQ(nullptr, controller_.AddWords(request_->utterance_, token, "   "));
}

// The first token is never proper, even "Paris"; the rest follow the name rule, and a name whose
// first byte is outside ASCII fails it.
TEST_F(VerbalizeControllerRunTest, IsProper) {
  const LinguisticItem* first = AddToken(request_.get(), "name \"Paris\" ;");
  EXPECT_FALSE(controller_.IsProper(*first));
  const struct {
    const char* name;
    bool proper;
  } cases[] = {{"Paris", true},
               {"A", true},
               {"USA", false},
               {"McDonald", false},
               {"iPhone", false},
               {"", false},
               {"\xc3\x89"
                "cole",
                false}};
  for (const auto& c : cases) {
    const LinguisticItem* token =
        AddToken(request_.get(), std::string("name \"") + c.name + "\" ;");
    EXPECT_EQ(c.proper, controller_.IsProper(*token)) << c.name;
  }
}

// The "alternative" map a word was given, as "key/dsp/span", or "-".
std::vector<std::string> Alternatives(const SynthesisOutput& request) {
  // Each word's mark as "<key>/dsp|nodsp/<span>".
  std::vector<std::string> marks;
  for (const LinguisticItem* word = request.utterance_->words().head();
       word != nullptr; word = word->next()) {
    if (!word->contains("alternative")) {
      marks.push_back("-");
      continue;
    }
    const TreeMap& mark = *(*word)["alternative"]->tmval;
    marks.push_back(std::to_string(mark["key"]->ival) + "/" +
                    (mark["dsp"]->bval ? "dsp" : "nodsp") + "/" +
                    std::to_string(mark["span"]->ival));
  }
  return marks;
}

TEST_F(VerbalizeControllerRunTest, AlternativesMarkTheirFirstWord) {
  // A span of two tokens covers the three words of "hello world" and
  // "hello"; a span reaching past the stream, a negative one and one over
  // a token without words mark nothing.
  AddToken(request_.get(),
           "type \"WORD\" ; name \"a\" ; wordid \"hello world\" ; "
           "alternative.key 7 ; alternative.dsp true ; alternative.span 2 ;");
  AddToken(request_.get(), "type \"WORD\" ; name \"hello\" ;");
  AddToken(request_.get(),
           "type \"NAW\" ; name \"skipped\" ; status \"skip\" ; "
           "alternative.key 8 ; alternative.dsp false ; alternative.span 1 ;");
  AddToken(request_.get(),
           "type \"WORD\" ; name \"world\" ; alternative.key 9 ; "
           "alternative.dsp false ; alternative.span 5 ;");
  AddToken(request_.get(),
           "type \"WORD\" ; name \"hello\" ; alternative.key 10 ; "
           "alternative.dsp false ; alternative.span -3 ;");
  AddToken(request_.get(),
           "type \"WORD\" ; name \"world\" ; alternative.key 11 ; "
           "alternative.dsp true ;");
  LogCapture log;
  ASSERT_TRUE(controller_.Run(request_.get()));
  // Positions count from 0: key 7 at token 0 ends at token 1, covering words 0 to 2; key 8's
  // skipped token borrows word 3 but ends at word 2; key 9 ends at 3 + 5 - 1 = 7, past the sixth
  // token; key 10 ends at 4 - 3 - 1 = 0, before its own word; key 11 lacks a span and warns.
  EXPECT_EQ(std::vector<std::string>(
                {"hello", "world", "hello", "world", "hello", "world"}),
            WordStrings(*request_, "name"));
  EXPECT_EQ(std::vector<std::string>({"7/dsp/3", "-", "-", "-", "-", "-"}),
            Alternatives(*request_));
  EXPECT_EQ(std::vector<std::string>(
                {"Alternative of token world without key, span or dsp "
                 "skipped"}),
            log.Texts(Warn));
}

// The first token's two words each get a copy of its "voicemod", nested maps included; the second
// token has none.
TEST_F(VerbalizeControllerRunTest, VoicemodIsCopiedToEveryWordOfItsToken) {
  LinguisticItem* token =
      AddToken(request_.get(),
               "type \"WORD\" ; name \"a\" ; wordid \"hello world\" ; "
               "voicemod.rate 2 ; voicemod.pitch.shift 3 ;");
  AddToken(request_.get(), "type \"WORD\" ; name \"hello\" ;");
  ASSERT_TRUE(controller_.Run(request_.get()));
  // A deep copy: changing the token's map leaves the words' maps alone.
  (*(*token)["voicemod"]->tmval)["rate"]->ival = 5;
  int copies = 0;
  for (const LinguisticItem* word = request_->utterance_->words().head();
       word != nullptr; word = word->next()) {
    if (!word->contains("voicemod")) continue;
    ++copies;
    const TreeMap& copy = *(*word)["voicemod"]->tmval;
    EXPECT_EQ(2, copy["rate"]->ival);
    EXPECT_TRUE(copy.dot_contains("pitch.shift"));
  }
  // Only the first token's two words got a copy.
  EXPECT_EQ(2, copies);
  EXPECT_FALSE(request_->utterance_->words().tail()->contains("voicemod"));
}

// Each case gives a project tree whose TextNormNumberGrammar names a file after "@": a valid
// archive, no entry, a missing file, a file that is not an archive, and an archive lacking the
// cardinal transducer.
TEST(FstVerbalizerTest, LoadsTheNumberGrammar) {
  FLAGS_fst_error_fatal = false;
  const TempFile numbers("");
  ASSERT_TRUE(WriteNumberGrammarForTest(numbers.path()));
  const TempFile other(OtherRuleArchiveForTest());
  const TempFile damaged("damaged");
  const struct {
    std::string project;
    bool result;
    std::vector<std::string> errors;
  } cases[] = {
      {"TextNormNumberGrammar \"@" + numbers.path() + "\" ;", true, {}},
      {"Other \"x\" ;",
       false,
       {"Qel must contain a definition for TextNormNumberGrammar"}},
      {"TextNormNumberGrammar \"@/nonexistent/numbers.far\" ;",
       false,
       {"Couldn't open \"TextNormNumberGrammar\" from "
        "\"/nonexistent/numbers.far\""}},
      {"TextNormNumberGrammar \"@" + damaged.path() + "\" ;",
       false,
       {"Failed to load FST archive",
        "Error loading \"TextNormNumberGrammar\" from \"" + damaged.path() +
            "\""}},
      {"TextNormNumberGrammar \"@" + other.path() + "\" ;",
       false,
       {"Transducer \"CARDINAL_NUMBER_NAME\" is missing from the archive"}},
  };
  auto params = ParamsFromText(kDefinitions);
  const FileResourceFactory<SimpleFileResource> factory;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.project);
    ProjectFile project;
    ASSERT_TRUE(
        TreeMap::StringToTreeMap(c.project, &project.tree_map(), nullptr));
    TestController verbalizer(params.get(), nullptr);
    LogCapture log;
    EXPECT_EQ(c.result,
              verbalizer.LoadSpecializedData(&project, &factory, nullptr));
    // The loader's own lines come last.
    const std::vector<std::string> errors = log.Texts(Error);
    ASSERT_GE(errors.size(), c.errors.size());
    // Only the last lines are compared, since earlier errors may precede the loader's own; the
    // valid case compares an empty tail and so checks only the result.
    EXPECT_EQ(c.errors, std::vector<std::string>(errors.end() - c.errors.size(),
                                                 errors.end()));
  }
}

}  // namespace
}  // namespace tavo
}  // namespace speech
