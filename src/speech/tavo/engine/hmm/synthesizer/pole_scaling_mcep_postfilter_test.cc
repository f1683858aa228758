/*
 * Tests the scale-file reader through Initialise and Find, and the spreading of values over frames
 * by Compute. Errors logged during each test are captured and compared.
 */
#include "speech/tavo/engine/hmm/synthesizer/pole_scaling_mcep_postfilter.h"

#include <fstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/hmm/core/model.h"
#include "speech/tavo/engine/hmm/parameter_generator/ml_parameter_stream.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class PoleScalingFileTest : public ::testing::Test {
 protected:
  // Each call writes the text to a temporary file and adds its entries to pre_.
  bool Read(const std::string& text) {
    const std::string path = ::testing::TempDir() + "/pole_scales.txt";
    std::ofstream(path) << text;
    return pre_.Initialise(path);
  }

  // An absent key gives an empty result, the same as a key with no states.
  std::vector<std::vector<float>> Entry(const std::string& key) {
    const auto* entry = pre_.Find(key);
    return entry == nullptr ? std::vector<std::vector<float>>() : *entry;
  }

  PoleScalingMcepPostfilterPreProcessor pre_;
  // The texts of the Errors logged so far.
  std::vector<std::string> errors() const {
    return capture_.Texts(LogLevel::Error);
  }
  LogCapture capture_;
};

TEST_F(PoleScalingFileTest, ReadsEntries) {
  // The lines cover a trailing word, a CRLF ending, "nan" and "inf" in different states, negative
  // and non-numeric states, short and untagged lines, a line with no " -", and a state above the
  // limit.
  ASSERT_TRUE(
      Read("{xxxxxxa-b+c -s2}=1.5,2 trailing\n"
           "{xxxxxxa-b+c -s0}=0.25\r\n"
           "{xxxxxxd-e+f -s1}=nan\n"
           "{xxxxxxd-e+f -s2}=inf,3\n"
           "{xxxxxxd-e+f -s3}=nan\n"
           "{xxxxxxg-h+i -s-1}=4\n"
           "{xxxxxxg-h+i -sx}=5\n"
           "{short\n"
           "not a scale line\n"
           "{xxxxxxno-dash-space}=1\n"
           "{xxxxxxj-k+l -s5000}=1\n"));
  // States 0 and 2 are given, so state 1 is left as an empty list.
  EXPECT_THAT(Entry("a-b+c"), ElementsAre(ElementsAre(0.25f), ElementsAre(),
                                          ElementsAre(1.5f, 2.0f)));
  EXPECT_THAT(Entry("d-e+f"),
              ElementsAre(ElementsAre(), ElementsAre(0.0f),
                          ElementsAre(0.0f, 3.0f), ElementsAre(0.0f)));
  // A negative state is skipped; a state that is no number reads as 0.
  EXPECT_THAT(Entry("g-h+i"), ElementsAre(ElementsAre(5.0f)));
  // The line for state 5000 is refused before the key is created.
  EXPECT_TRUE(Entry("j-k+l").empty());
  // "nan" or "inf" in state 2 is reported, in other states not; a state
  // above 1000 is refused.
  EXPECT_THAT(errors(),
              ElementsAre(HasSubstr("Invalid value (inf) in d-e+f 2 "),
                          HasSubstr("state 5000 of j-k+l")));
}

TEST_F(PoleScalingFileTest, UnreadableFile) {
  // The file is never opened, so Initialise returns false and one error is logged.
  EXPECT_FALSE(pre_.Initialise("/nonexistent/scales.txt"));
  EXPECT_THAT(errors(), ElementsAre(HasSubstr(
                            "failed to open scale file /nonexistent/scales.txt "
                            "for reading")));
}

// The models take frames 0-1 for the pause, 2-4 for a-b+c (states 1 and 2 frames long), 5-6 for
// b-c+d and 7 for q-r+s.
TEST_F(PoleScalingFileTest, ComputeSpreadsStatesOverFrames) {
  ASSERT_TRUE(
      Read("{xxxxxxa-b+c -s0}=0.5\n"
           "{xxxxxxa-b+c -s1}=0.75,9\n"
           "{xxxxxxb-c+d -s0}=2\n"));
  UtteranceHmm utt;
  auto add = [&](const std::string& label, std::vector<int> durations) {
    auto* model = new MultiSpaceModel(durations.size(), nullptr, nullptr);
    model->label = label;
    for (size_t s = 0; s < durations.size(); ++s) {
      model->states[s].duration = durations[s];
    }
    utt.models.push_back(model);
  };
  // The centre phone is "sil", so this model is a pause and takes 0 without a lookup.
  add("xa-sil+b=rest", {2});
  add("xa-b+c=rest", {1, 2});
  add("xb-c+d=rest", {1, 1});  // no entry for state 1
  add("xq-r+s=rest", {1});     // no entry at all
  MlParameterStream stream;
  // Three prefilled lists let the test check that existing first values survive. Frame 2 keeps 7
  // rather than taking 0.5.
  stream.frame_lists.resize(3, std::vector<float>{7.0f, 8.0f});
  pre_.Compute(utt, &stream);
  // Existing first values stay (frames 0 ... 2), lists shrink to one value.
  EXPECT_THAT(
      stream.frame_lists,
      ElementsAre(ElementsAre(7.0f), ElementsAre(7.0f), ElementsAre(7.0f),
                  ElementsAre(0.75f), ElementsAre(0.75f), ElementsAre(2.0f),
                  ElementsAre(0.0f), ElementsAre(0.0f)));
  EXPECT_THAT(errors(),
              ElementsAre(HasSubstr("No scale coefficient for state 1 of "
                                    "model 'b-c+d'"),
                          HasSubstr("No scale coefficients found for model "
                                    "'q-r+s'")));
}

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
