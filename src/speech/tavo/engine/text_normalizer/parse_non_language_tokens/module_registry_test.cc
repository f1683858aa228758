// The classification and parsing modules are found by name and made over a
// voice's parameters.

#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module.h"
#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module_factory.h"

namespace speech {
namespace tavo {
namespace {

TEST(ClassifyAndParseModulesTest, AreRegistered) {
  for (const char* name :
       {"ClassifyTokensBasic", "ClassifyNAWBasic", "ClassifyNAWRegexp",
        "ParseNonLanguageTokens1", "ParseNAWRegexp"}) {
    TextNormalizerModuleFactoryFunction make =
        TextNormalizerModuleFactory::Find(name);
    ASSERT_NE(make, nullptr) << name;
    TreeMap params;
    std::unique_ptr<TextNormalizerModule> module(make(&params, nullptr));
    ASSERT_NE(module, nullptr) << name;
    // Without its parameters a module that needs them refuses to start.
    const bool needs_params = std::string(name) == "ClassifyTokensBasic" ||
                              std::string(name) == "ClassifyNAWRegexp" ||
                              std::string(name) == "ParseNAWRegexp";
    EXPECT_EQ(module->Setup(), !needs_params) << name;
  }
}

}  // namespace
}  // namespace tavo
}  // namespace speech
