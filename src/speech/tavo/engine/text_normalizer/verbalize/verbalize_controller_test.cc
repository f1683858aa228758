#include "speech/tavo/engine/text_normalizer/verbalize/verbalize_controller.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/text_normalizer/core/word_stream_test_util.h"

namespace speech {
namespace tavo {
namespace {

using testing_util::ParamsFromText;

// The definitions of the English test voice.
const char kDefinitions[] =
    "language \"en-US\" ; language_code \"en\" ; "
    "text_norm.verbalize.en.measure.kg { \"kilogram\" \"kilograms\" } ; "
    "text_norm.verbalize.en.currency.usd { \"dollar\" \"dollars\" \"cent\" "
    "\"cents\" \"and\" } ; "
    "text_norm.verbalize.en.currency.gbp { \"pound\" } ; "
    "text_norm.verbalize.en.phrase_punct { \",\" \".\" } ; "
    "text_norm.verbalize.en.phrase_punct_spaced { \"-\" } ; "
    "text_norm.verbalize.en.negative_number_wordid \"minus\" ; ";

// Shows what Setup read.
class TestController : public VerbalizeController {
 public:
  using VerbalizeController::VerbalizeController;
  bool Run(SynthesisOutput* /*output*/) const override { return true; }

  using VerbalizeController::currency_defs_;
  using VerbalizeController::measure_defs_;
  using VerbalizeController::negative_number_wordid_;
  using VerbalizeController::phrase_punct_;
  using VerbalizeController::phrase_punct_spaced_;
  using VerbalizeController::verbatim_map_;
};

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

TEST(VerbalizeControllerSetupTest, MinusWordUnderTheLanguageNameWins) {
  auto params = ParamsFromText(
      std::string(kDefinitions) +
      "text_norm.verbalize.en-US.negative_number_wordid \"negative\" ;");
  TestController controller(params.get(), nullptr);
  LogCapture log;
  ASSERT_TRUE(controller.Setup());
  EXPECT_EQ("negative", controller.negative_number_wordid_);
}

TEST(VerbalizeControllerSetupTest, MissingDefinitions) {
  const struct {
    const char* params;
    bool result;
    LogLevel level;
    const char* message;
  } cases[] = {
      {"language \"en-US\" ;", false, Error,
       "Params: missing definition for 'language_code'"},
      {"language_code \"en\" ;", false, Error,
       "Params: missing definition for 'language'"},
      {"language \"en-US\" ; language_code \"en\" ; "
       "text_norm.verbalize.de.measure.kg { \"kilo\" } ;",
       false, Error, "Missing verbalization definitions in params"},
      {"language \"en-US\" ; language_code \"en\" ; "
       "text_norm.verbalize.en.currency.usd { \"dollar\" } ;",
       false, Error,
       "Missing defintions for measure verbalization definitions"},
      // A measure entry that is not a map counts as missing.
      {"language \"en-US\" ; language_code \"en\" ; "
       "text_norm.verbalize.en.measure \"kg\" ; "
       "text_norm.verbalize.en.currency.usd { \"dollar\" } ;",
       false, Error,
       "Missing defintions for measure verbalization definitions"},
      {"language \"en-US\" ; language_code \"en\" ; "
       "text_norm.verbalize.en.measure.kg { \"kilo\" } ;",
       false, Error,
       "Missing defintions for currency verbalization definitions"},
      {"language \"en-US\" ; language_code \"en\" ; "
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
    ASSERT_FALSE(log.Texts(c.level).empty());
    // A value of another kind is reported first.
    EXPECT_EQ(c.message, log.Texts(c.level).back());
  }
}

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
    LogCapture quiet;
    ASSERT_TRUE(controller.Setup());
  }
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
  TestController bare(ParamsFromText("language \"en-US\" ;").get(), nullptr);
  std::vector<std::string> definition;
  LogCapture log;
  EXPECT_FALSE(bare.GetCurrencyDef(*parse, 5, &definition));
  EXPECT_EQ(std::vector<std::string>(5, " u_letter s_letter d_letter"),
            definition);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
