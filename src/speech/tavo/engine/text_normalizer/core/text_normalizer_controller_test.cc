// The module registry and the controller's chain.

#include "speech/tavo/engine/text_normalizer/core/text_normalizer_controller.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/phonology/phonotactics/params_for_test.h"
#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module_factory.h"

namespace speech {
namespace tavo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What the test modules did, in order.
std::vector<std::string>& Events() {
  // One event list is shared by all tests and all module instances, and the fixture's SetUp clears
  // it.
  static std::vector<std::string> events;
  return events;
}

// Records its calls under "<class><instance number>"; `kFail` names the
// step that returns false.
enum Step { kNone, kSetup, kLoad, kRun };
template <Step kFail>
class TestModule : public TextNormalizerModule {
 public:
  // The id is the Step value plus a per-class counter. For example, the second TestModule<kNone>
  // is "0#2". The counter never resets, so tests compare ids they read back instead of fixed
  // strings.
  TestModule(const TreeMap* params, const Lexicon* lexicon)
      : TextNormalizerModule(params, lexicon),
        id_(std::to_string(kFail) + "#" + std::to_string(++count_)) {}
  // The destructor records an event, so tests can see which modules were deleted and how often.
  ~TestModule() override { Events().push_back("delete " + id_); }
  bool Setup() override {
    Events().push_back("setup " + id_);
    return kFail != kSetup;
  }
  bool LoadSpecializedData(const ProjectFile*, const FileResourceFactoryBase*,
                           const FileResourceFactoryBase*) override {
    Events().push_back("load " + id_);
    return kFail != kLoad;
  }
  bool Run(SynthesisOutput*) const override {
    Events().push_back("run " + id_);
    return kFail != kRun;
  }

 private:
  // Each Step instantiation has its own counter.
  static int count_;
  const std::string id_;
};
template <Step kFail>
int TestModule<kFail>::count_ = 0;

class ControllerTest : public ::testing::Test {
 protected:
  // Runs once for the suite. Registering a name again would be ignored, as
  // TheFirstRegistrationOfANameStays checks.
  static void SetUpTestSuite() {
    TextNormalizerModuleFactory::Register(
        "Good", &TextNormalizerModuleFactoryFn<TestModule<kNone>>);
    TextNormalizerModuleFactory::Register(
        "BadSetup", &TextNormalizerModuleFactoryFn<TestModule<kSetup>>);
    TextNormalizerModuleFactory::Register(
        "BadLoad", &TextNormalizerModuleFactoryFn<TestModule<kLoad>>);
    TextNormalizerModuleFactory::Register(
        "BadRun", &TextNormalizerModuleFactoryFn<TestModule<kRun>>);
  }
  void SetUp() override { Events().clear(); }

  // Sets up `controller_` over the module list `modules` (parameter text).
  bool SetupWith(const std::string& modules) {
    // For example, "{ \"Good\" }" becomes the parameter text text_norm.modules { "Good" } ;.
    testing_util::SetParams("text_norm.modules " + modules + " ;", &params_);
    return controller_.Setup(&params_, nullptr);
  }

  TreeMap params_;
  TextNormalizerController controller_;
};

// The registry finds a built module by name alone, without this test including that module's
// header.
TEST(ModuleRegistryTest, FindsEveryBuiltModuleWithoutNamingItsClass) {
  EXPECT_NE(TextNormalizerModuleFactory::Find("BrutalTokensToWords"), nullptr);
  // Names match exactly; "Tarsel" is not built into the engine yet.
  EXPECT_EQ(TextNormalizerModuleFactory::Find("brutaltokenstowords"), nullptr);
  EXPECT_EQ(TextNormalizerModuleFactory::Find("Tarsel"), nullptr);
}

TEST(ModuleRegistryTest, TheFirstRegistrationOfANameStays) {
  const TextNormalizerModuleFactoryFunction first =
      TextNormalizerModuleFactory::Find("BrutalTokensToWords");
  // A different factory is registered under a taken name, and Find must still return the original
  // one.
  TextNormalizerModuleFactory::Register(
      "BrutalTokensToWords", &TextNormalizerModuleFactoryFn<TestModule<kRun>>);
  EXPECT_EQ(TextNormalizerModuleFactory::Find("BrutalTokensToWords"), first);
}

TEST_F(ControllerTest, RunsTheChainInListOrder) {
  ASSERT_TRUE(SetupWith("{ \"Good\" \"Good\" }"));
  EXPECT_THAT(controller_.ModuleNames(), ElementsAre("Good", "Good"));
  ASSERT_TRUE(controller_.LoadSpecializedData(nullptr, nullptr, nullptr));
  SynthesisOutput output;
  EXPECT_TRUE(controller_.Run(&output));
  // Two setups, two loads and two runs.
  ASSERT_EQ(Events().size(), 6u);
  // Every module is set up before any loads its data; two instances.
  EXPECT_EQ(Events()[0].substr(0, 6), "setup ");
  EXPECT_EQ(Events()[1].substr(0, 6), "setup ");
  // Different ids show that the repeated name made two separate instances.
  EXPECT_NE(Events()[0], Events()[1]);
  const std::string first = Events()[0].substr(6);
  const std::string second = Events()[1].substr(6);
  EXPECT_THAT(std::vector<std::string>(Events().begin() + 2, Events().end()),
              ElementsAre("load " + first, "load " + second, "run " + first,
                          "run " + second));
  // RunModule runs only the first of a repeated name.
  Events().clear();
  EXPECT_TRUE(controller_.RunModule("Good", &output));
  EXPECT_THAT(Events(), ElementsAre("run " + first));
  Events().clear();
  // Names compare exactly, so a different case finds nothing and runs nothing.
  EXPECT_FALSE(controller_.RunModule("good", &output));
  EXPECT_FALSE(controller_.RunModule("Missing", &output));
  EXPECT_THAT(Events(), IsEmpty());
  // Cleanup deletes each module once; the destructor then finds none.
  controller_.Cleanup();
  EXPECT_THAT(Events(), ElementsAre("delete " + first, "delete " + second));
  // After Cleanup the chain is empty, and Run on an empty chain gives true.
  EXPECT_TRUE(controller_.Run(&output));
}

TEST_F(ControllerTest, AnEmptyListIsAnEmptyChain) {
  ASSERT_TRUE(SetupWith("{ }"));
  SynthesisOutput output;
  EXPECT_TRUE(controller_.LoadSpecializedData(nullptr, nullptr, nullptr));
  EXPECT_TRUE(controller_.Run(&output));
  // An empty chain leaves the output untouched.
  EXPECT_EQ(output.utterance_, nullptr);
}

TEST_F(ControllerTest, ChainStopsAtTheFirstFailure) {
  // Only a BadSetup module fails during Setup, so all three modules join the chain.
  ASSERT_TRUE(SetupWith("{ \"Good\" \"BadRun\" \"BadLoad\" }"));
  SynthesisOutput output;
  Events().clear();
  LogCapture capture;
  EXPECT_FALSE(controller_.Run(&output));
  // "Good" runs, "BadRun" returns false, and "BadLoad" never runs.
  ASSERT_EQ(Events().size(), 2u);
  EXPECT_EQ(Events()[1].substr(0, 4), "run ");
  Events().clear();
  EXPECT_FALSE(controller_.LoadSpecializedData(nullptr, nullptr, nullptr));
  // "Good" and "BadRun" load fine, "BadLoad" returns false, and no module follows it.
  EXPECT_EQ(Events().size(), 3u);
  // The controller adds no message of its own.
  EXPECT_THAT(capture.lines(), IsEmpty());
}

TEST_F(ControllerTest, SetupErrors) {
  const struct {
    // A null here means the key is missing altogether, not set to an empty list.
    const char* modules;  // Parameter text, or null for no key.
    std::vector<std::string> errors;
    // Modules still in the chain after the failure. In "{ Good Unknown Good }", the first "Good"
    // is kept, and the unknown name stops the loop before the second.
    size_t kept;
  } cases[] = {
      {nullptr, {"XX Configuration does not contain text_norm.modules"}, 0},
      {"\"Good\"",
       {"Parameter 'text_norm.modules' is not a list of strings"},
       0},
      {"{ \"Good\" \"Unknown\" \"Good\" }",
       {"Configuration does not contain text_norm module 'Unknown'"},
       1},
      {"{ \"good\" }",
       {"Configuration does not contain text_norm module 'good'"},
       0},
      {"{ \"Good\" \"BadSetup\" \"Good\" }",
       {"Failed to setup text_norm module 'BadSetup'"},
       1},
  };
  // A new map and controller for each case, so kept counts do not add up across cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.modules == nullptr ? "no key" : c.modules);
    TreeMap params;
    if (c.modules != nullptr) {
      testing_util::SetParams(
          std::string("text_norm.modules ") + c.modules + " ;", &params);
    }
    TextNormalizerController controller;
    LogCapture capture;
    EXPECT_FALSE(controller.Setup(&params, nullptr));
    std::vector<std::string> errors;
    for (const LogCapture::Line& line : capture.lines()) {
      errors.push_back(line.text);
    }
    // Exactly these lines are expected, so the controller must not log a second message. For
    // "\"Good\"", the only line is the typed_params error about the kind.
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(controller.ModuleNames().size(), c.kept);
  }
}

TEST_F(ControllerTest, AModuleThatFailsSetupIsDeleted) {
  LogCapture capture;
  EXPECT_FALSE(SetupWith("{ \"BadSetup\" }"));
  // The setup event is followed by the delete event of the same instance, with no load or run in
  // between.
  ASSERT_EQ(Events().size(), 2u);
  EXPECT_EQ(Events()[1], "delete " + Events()[0].substr(6));
}

}  // namespace
}  // namespace tavo
}  // namespace speech
