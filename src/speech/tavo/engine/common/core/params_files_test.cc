/*
 * Tests the merge order and the merge itself against the test voice in testdata, reading files
 * through in-memory resources. The fixture loads the voice's own project, appends extra
 * definitions, removes chosen keys and sets the prefix to the voice directory. Order renders each
 * step as "s:" or "t:" plus its key, and Merge records what the observer saw for each step. The
 * cases cover the full order, the gate on the three text-normaliser keys, which file's values win,
 * a skipped speaker step and each kind of open or load failure with its log line.
 */
#include "speech/tavo/engine/common/core/params_files.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"

namespace speech {
namespace tavo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using MemoryResource = MemoryFileResourceImpl<SimpleFileResource>;

// The literal is joined at compile time, and its trailing '/' lets it serve directly as the
// project's prefix.
const char kVoiceDir[] = TAVO_TESTDATA_DIR "/core/voice/";

// A project over the test voice's files: the test voice's own project with
// `extra` appended (a later definition of a key replaces the earlier one),
// without the keys in `drop`.
class ParamsFilesTest : public ::testing::Test {
 protected:
  void LoadProject(const std::string& extra,
                   const std::vector<std::string>& drop = {}) {
    MemoryResource file;
    // The voice's project is loaded first so that `extra`, loaded second, can replace its
    // definitions.
    ASSERT_TRUE(file.Get(std::string(kVoiceDir) + "voice.project",
                         FileResource::kRead, FileResource::kNoHint));
    ASSERT_TRUE(project_.tree_map().Load(&file));
    MemoryResource more(extra.data(), extra.size());
    ASSERT_TRUE(project_.tree_map().Load(&more));
    for (const std::string& key : drop) {
      // erase leaves the value to its caller.
      std::unique_ptr<Val> value(project_.tree_map()[key]);
      project_.tree_map().erase(key);
    }
    // With this prefix a name such as "engine.params" resolves to the file in the voice directory.
    project_.set_prefix(kVoiceDir);
  }

  // "stage:key" for each step.
  std::vector<std::string> Order() const {
    std::vector<std::string> order;
    for (const ParamsFileStep& step : ParamsFileOrder(project_)) {
      order.push_back(std::string(step.stage == ParamsFileStep::kSynthesizer
                                      ? "s:"
                                      : "t:") +
                      step.key);
    }
    return order;
  }

  // Merges, recording "key=file base name" or "key skipped" per step.
  bool Merge(std::vector<std::string>* seen) {
    return MergeParamsFiles(
        project_, factory_, &params_,
        [seen](const ParamsFileStep& step, const FileResource* loaded) {
          if (loaded == nullptr) {
            seen->push_back(std::string(step.key) + " skipped");
            return;
          }
          const std::string& name = loaded->filename();
          // Only the part after the last '/' is kept, so expectations don't depend on where
          // testdata lives; with no '/', npos + 1 wraps to 0 and the whole name is kept.
          seen->push_back(std::string(step.key) + "=" +
                          name.substr(name.rfind('/') + 1));
        });
  }

  LogCapture log_;
  ProjectFile project_;
  TreeMap params_;
  FileResourceFactory<MemoryResource> factory_;
};

TEST_F(ParamsFilesTest, OrderOfAFullProject) {
  LoadProject("");
  EXPECT_THAT(Order(), ElementsAre("s:EngineParamsFile", "s:DataParamsFile",
                                   "s:CompileParamsFile", "s:EngineParamsFile",
                                   "s:SpeakerParamsFile", "t:DataParamsFile",
                                   "t:TextNormParamsFile"));
}

TEST_F(ParamsFilesTest, TextNormalizerStepsNeedAllThreeKeys) {
  for (const char* key :
       {"ActiveLexicon", "TextNormParamsFile", "DataParamsFile"}) {
    SCOPED_TRACE(key);
    // The fixture's project outlives each loop turn, so it is emptied before the next load.
    project_.tree_map().clear();
    LoadProject("", {key});
    const std::vector<std::string> order = Order();
    // Five steps are the synthesizer's alone, so dropping any one of the three keys removes both
    // text-normaliser steps.
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order.back(), "s:SpeakerParamsFile");
  }
}

TEST_F(ParamsFilesTest, LaterFilesWin) {
  LoadProject("");
  std::vector<std::string> seen;
  ASSERT_TRUE(Merge(&seen));
  EXPECT_THAT(seen, ElementsAre("EngineParamsFile=engine.params",
                                "DataParamsFile=data.params",
                                "CompileParamsFile=compile.params",
                                "EngineParamsFile=engine.params",
                                "SpeakerParamsFile=speaker.params",
                                "DataParamsFile=data.params",
                                "TextNormParamsFile=textnorm.params"));
  // The data file's sample rate lost to the engine file's in the
  // synthesizer's steps and won again in the text normaliser's; the speaker
  // file's warp stands.
  EXPECT_EQ(params_.dot_val("sample_rate")->ival, 22050);
  EXPECT_FLOAT_EQ(params_.dot_val("frame.warp")->fval, 0.42f);
  EXPECT_THAT(log_.lines(), IsEmpty());
}

TEST_F(ParamsFilesTest, EngineFileWinsWithoutTheTextNormalizer) {
  // Without TextNormParamsFile, the text-normaliser steps, including the data file's second pass,
  // never run, so the engine file's 16000 stands.
  LoadProject("", {"TextNormParamsFile"});
  std::vector<std::string> seen;
  ASSERT_TRUE(Merge(&seen));
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(params_.dot_val("sample_rate")->ival, 16000);
}

TEST_F(ParamsFilesTest, MissingSpeakerKeyIsSkipped) {
  LoadProject("", {"SpeakerParamsFile"});
  std::vector<std::string> seen;
  ASSERT_TRUE(Merge(&seen));
  // The fifth step, the speaker's, is skipped rather than failing, and the warp it would bring
  // stays absent.
  EXPECT_EQ(seen[4], "SpeakerParamsFile skipped");
  EXPECT_FALSE(params_.dot_contains("frame.warp"));
  EXPECT_THAT(log_.lines(), IsEmpty());
}

TEST_F(ParamsFilesTest, FailuresStopTheMergeWithTheEngineMessage) {
  const std::string dir = kVoiceDir;
  // steps_done counts observer calls before the failing step. A compile failure comes after engine
  // and data, giving 2. A text-normaliser failure comes after the five synthesizer steps and the
  // text normaliser's data step, giving 6. Open failures of synthesizer steps quote the key and
  // the unprefixed value; text-normaliser ones show the prefixed path.
  const struct {
    std::string extra;
    size_t steps_done;
    std::string message;
  } cases[] = {
      {"SpeakerParamsFile \"absent.params\" ;", 4,
       "4 Failed to load \"SpeakerParamsFile\" \"absent.params\" from "
       "project file"},
      {"CompileParamsFile \"absent.params\" ;", 2,
       "4 Failed to load \"CompileParamsFile\" \"absent.params\" from "
       "project file"},
      {"TextNormParamsFile \"absent.params\" ;", 6,
       "4 Failed to load TextNormParamsFile " + dir +
           "absent.params from project file"},
      {"EngineParamsFile \"broken.params\" ;", 0,
       "4 Failed to load engine params file: " + dir + "broken.params"},
      {"DataParamsFile \"broken.params\" ;", 1,
       "4 Failed to load language params file: " + dir + "broken.params"},
      {"CompileParamsFile \"broken.params\" ;", 2,
       "4 Failed to load compile params file"},
      {"SpeakerParamsFile \"broken.params\" ;", 4,
       "4 Failed to load speaker params file: " + dir + "broken.params"},
      {"TextNormParamsFile \"broken.params\" ;", 6, "4 Failed to load params"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    project_.tree_map().clear();
    // params_ is emptied too, so each case merges into an empty map.
    params_.clear();
    LoadProject(c.extra);
    // The log is cleared after the project is loaded, so only the merge's lines are checked.
    log_.Clear();
    std::vector<std::string> seen;
    EXPECT_FALSE(Merge(&seen));
    EXPECT_EQ(seen.size(), c.steps_done);
    // The broken file's reference error comes first; the merge's own line
    // is the last.
    ASSERT_FALSE(log_.Summary().empty());
    EXPECT_EQ(log_.Summary().back(), c.message);
  }
}

}  // namespace
}  // namespace tavo
}  // namespace speech
