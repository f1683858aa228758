// A sentence through the real chain: the markup tokenizer, token
// classification, regular-expression classification and parsing of
// non-standard words, and the English verbalizer, all made by name from the
// module registry.

#include <memory>
#include <string>
#include <vector>

#include "google/protobuf/text_format.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/project_file.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/text_normalizer/core/text_normalizer_controller.h"
#include "speech/tavo/engine/text_normalizer/core/word_stream_test_util.h"
#include "speech/tavo/engine/text_normalizer/tokenizer/tokenizer_sorvi.h"
#include "speech/tavo/engine/text_normalizer/verbalize/verbalize_en_test_util.h"

namespace speech {
namespace tavo {
namespace verbalize_en_test {
namespace {

class EnglishSentenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host's lower-case map of the ASCII capitals.
    Utf8CaseConverterImpBrivoNorix::SetLowercaseMap(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz");
    params_ = testing_util::ParamsFromText(std::string(kDefinitions) + kChain);
    {
      LogCapture quiet;  // The tokenizer's user entries need phonotactics.
      ASSERT_TRUE(tokenizer_.Setup(params_.get()));
    }
    ASSERT_TRUE(chain_.Setup(params_.get(), &SharedLexicon()));
    ProjectFile project;
    ASSERT_TRUE(TreeMap::StringToTreeMap(
        "TextNormNumberGrammar \"@" + NumberGrammarPath() + "\" ;",
        &project.tree_map(), nullptr));
    const FileResourceFactory<SimpleFileResource> factory;
    ASSERT_TRUE(chain_.LoadSpecializedData(&project, &factory, nullptr));
  }

  void TearDown() override {
    Utf8CaseConverterImpBrivoNorix::SetLowercaseMap("", "");
  }

  // The words of the text, joined with spaces.
  std::string Words(const std::string& text) {
    markup::Sentence sentence;
    sentence.add_say()->set_text(text);
    std::unique_ptr<SynthesisOutput> output(new SynthesisOutput);
    output->utterance_ = tokenizer_.TextStringToTokens(sentence);
    EXPECT_NE(output->utterance_, nullptr);
    if (output->utterance_ == nullptr) return std::string();
    EXPECT_TRUE(chain_.Run(output.get()));
    return string_utils::UnSplitString(
        testing_util::WordStrings(*output, "name"));
  }

  std::unique_ptr<TreeMap> params_;
  TokenizerSorvi tokenizer_;
  TextNormalizerController chain_;
};

TEST_F(EnglishSentenceTest, DateAndMoney) {
  LogCapture log;
  EXPECT_EQ(
      "sil on the fourteenth of march twenty twenty five it cost one thousand "
      "two hundred thirty four dollars and fifty cents sil",
      Words("On 3/14/2025 it cost $1,234.50."));
  EXPECT_TRUE(log.Texts(Error).empty());
  EXPECT_TRUE(log.Texts(Warn).empty());
}

}  // namespace
}  // namespace verbalize_en_test
}  // namespace tavo
}  // namespace speech
