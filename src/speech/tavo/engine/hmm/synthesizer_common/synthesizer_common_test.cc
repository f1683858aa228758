// Creating the HMM synthesizers from a voice project with the synthetic
// voice, and the speaker-transform check.

#include "speech/tavo/engine/hmm/synthesizer_common/synthesizer_common.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/mmap_file_resource.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/hmm/labels/hmm_label_generator.h"
#include "speech/tavo/engine/hmm/testing/log_texts_for_test.h"
#include "speech/tavo/engine/hmm/testing/resource_for_test.h"
#include "speech/tavo/engine/hmm/testing/test_hmm_voice.h"
#include "speech/tavo/engine/synthesizer/synthesis_output.h"
#include "speech/tavo/engine/synthesizer/synthesizer.h"
#include "speech/tavo/engine/testing/utterance_builder.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;

std::string LexiconDir() {
  const char* dir = std::getenv("TAVO_TEST_VOICE_LEXICON_DIR");
  return dir == nullptr ? std::string() : dir;
}

// The core's fixture project with the synthetic HMM voice as its voice file.
class HmmCreateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (LexiconDir().empty()) {
      GTEST_SKIP() << "run through ctest: the lexicon is built by the tool";
    }
    dir_ = ::testing::TempDir() + "tavo_hmm_create_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() +
           "/";
    fs::remove_all(dir_);
    fs::create_directories(dir_ + "voice");
    const std::string fixture =
        std::string(TAVO_TESTDATA_DIR) + "/synthesizer/";
    for (const char* name :
         {"voice.project", "engine.params", "data.params", "speaker.params"}) {
      fs::copy_file(fixture + "voice/" + name, dir_ + "voice/" + name);
    }
    fs::copy_file(fixture + "phone_defs.params", dir_ + "phone_defs.params");
    Append("ActiveLexicon \"@" + LexiconDir() +
           "/synthesizer_voice_combined.lex\" ;");
  }

  void TearDown() override {
    synthesizer_.reset();
    holder_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  void Append(const std::string& line) {
    std::ofstream(dir_ + "voice/voice.project", std::ios::app) << "\n"
                                                               << line << "\n";
  }

  void WriteVoice(unsigned int sample_rate) {
    TestHmmVoiceOptions options;
    options.sample_rate = sample_rate;
    std::unique_ptr<SimpleFileResource> out(SimpleFileResource::Open(
        dir_ + "voice/voice.dat", FileResource::kWrite));
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(WriteTestHmmVoice(options, out.get()));
  }

  // Creates the synthesizer of `method`; the log texts.
  std::vector<std::string> Create(const std::string& method) {
    // The fixture's engine parameters name the tone synthesizer; name
    // `method` instead.
    std::string text;
    {
      std::ifstream in(dir_ + "voice/engine.params");
      text.assign(std::istreambuf_iterator<char>(in),
                  std::istreambuf_iterator<char>());
    }
    const std::string tone = "synthesis_method \"tone_for_test\"";
    const size_t at = text.find(tone);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) {
      text.replace(at, tone.size(), "synthesis_method \"" + method + "\"");
    }
    std::ofstream(dir_ + "voice/engine.params", std::ios::trunc) << text;
    ProjectFile project;
    std::unique_ptr<SimpleFileResource> file(SimpleFileResource::Open(
        dir_ + "voice/voice.project", FileResource::kRead));
    EXPECT_NE(file, nullptr);
    EXPECT_TRUE(project.tree_map().Load(file.get()));
    project.set_prefix(dir_ + "voice/");
    holder_.reset(new ProjectResourceHolder);
    LogCapture log;
    synthesizer_.reset(Synthesizer::Create(project, true, holder_.get(),
                                           &params_factory_, &data_factory_));
    return LogTexts(log);
  }

  SynthesizerCommon* common() const {
    return dynamic_cast<SynthesizerCommon*>(synthesizer_.get());
  }

  std::string dir_;
  FileResourceFactory<SimpleFileResource> params_factory_;
  FileResourceFactory<MmapFileResource> data_factory_;
  std::unique_ptr<ProjectResourceHolder> holder_;
  std::unique_ptr<Synthesizer> synthesizer_;
};

TEST_F(HmmCreateTest, BothMethodsLoadTheSyntheticVoice) {
  struct Case {
    const char* method;
    unsigned int rate;
    bool announces;
  };
  for (const Case& c :
       {Case{"hmm", 16000, false}, Case{"embedded_hmm", 22050, true}}) {
    SCOPED_TRACE(c.method);
    WriteVoice(c.rate);
    const std::vector<std::string> log = Create(c.method);
    ASSERT_NE(common(), nullptr);
    EXPECT_EQ(common()->SamplingRate(), static_cast<int>(c.rate));
    if (c.announces) {
      EXPECT_THAT(log, Contains("Embedded HMM synthesizer initialized."));
    }
    TearDown();
    SetUp();
  }
}

TEST_F(HmmCreateTest, NoVoiceLineOrAnotherVoiceKindFails) {
  {
    std::ofstream(dir_ + "voice/voice.dat") << "<BRASK-HMM-VOICE>\n";
    const std::vector<std::string> log = Create("hmm");
    EXPECT_EQ(synthesizer_, nullptr);
    EXPECT_THAT(log, Contains(HasSubstr("Cannot determine voice type")));
  }
  TearDown();
  SetUp();
  std::ofstream(dir_ + "voice/voice.dat", std::ios::trunc)
      << "VIRELLE0\r\n<UNIT-SELECTION-VOICE>\n";
  const std::vector<std::string> log = Create("embedded_hmm");
  EXPECT_EQ(synthesizer_, nullptr);
  EXPECT_THAT(log, Contains(HasSubstr("Invalid opening tag in HMM voice")));
}

TEST_F(HmmCreateTest, StreamingSynthesizerSpeaksAPhoneString) {
  WriteVoice(16000);
  Create("embedded_hmm");
  ASSERT_NE(common(), nullptr);
  auto utt = testing_util::BuildUtterance("sama/'s-a.m-a",
                                          testing_util::SpecMode::kPhones);
  ASSERT_NE(utt, nullptr);
  for (LinguisticItem* item : testing_util::Items(utt->units())) {
    const LinguisticItem* syllable = item->parent()->parent();
    item->add("mf")->set_val("stress",
                             new Val(syllable->contains("stress") ? "1" : "0"));
  }
  TreeMap labels;
  TestResource text(TestHmmVoiceParams({}), ResourceKind::kMapped);
  ASSERT_TRUE(labels.Load(text.get()));
  ASSERT_TRUE(HmmLabelGenerator::AddFeaturesToUtterance(labels, utt.get()));
  SynthesisOutput output;
  output.utterance_ = utt.get();
  std::unique_ptr<SynthesisState> state(common()->InitStreaming(&output));
  ASSERT_NE(state, nullptr);
  std::vector<short> buffer(2048);
  size_t samples = 0;
  for (int calls = 0;
       calls < 1000 && state->status != SynthesisState::kFinished &&
       state->status != SynthesisState::kFailed;
       ++calls) {
    samples += static_cast<size_t>(common()->UnitsToWaveStreamed(
        &output, buffer.data(), buffer.size(), state.get()));
  }
  EXPECT_EQ(state->status, SynthesisState::kFinished);
  // About half a second: two 0.2 s edges and two phones.
  EXPECT_GT(samples, 16000u * 4 / 10);
  EXPECT_LT(samples, 16000u * 2);
  output.utterance_ = nullptr;
}

// The synthesizer before any voice: no rate.
class BareSynthesizer : public SynthesizerCommon {
 public:
  HmmVoice* MakeVoice(FileResource*) const override { return nullptr; }
};

TEST(SynthesizerCommonTest, NoVoiceNoRate) {
  BareSynthesizer bare;
  EXPECT_EQ(bare.SamplingRate(), -1);
}

TEST_F(HmmCreateTest, TransformsAreCheckedAgainstTheVoice) {
  WriteVoice(16000);
  Create("hmm");
  ASSERT_NE(common(), nullptr);
  struct Case {
    uint32_t checksum;
    int type;  // -1: the default.
    bool inverted;
    const char* error;  // Empty: accepted.
  };
  const Case cases[] = {
      {0, -1, true, ""},
      {0x1a, -1, true,
       "Voice and supplied transform mismatch (transform checksum: 1a, voice "
       "checksum: 0)!"},
      {0, TRANSFORM_MLLR_MEAN, false,
       "Transform type 0 is currently "
       "unsupported!"},
      {0, -1, false, "Transform matrixes should be inverted!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    SpeakerTransformsProto transforms;
    if (c.checksum != 0) transforms.set_voice_checksum(c.checksum);
    if (c.type >= 0) {
      transforms.set_xform_type(static_cast<TransformType>(c.type));
    }
    if (!c.inverted) transforms.set_inverted_blocks(false);
    LogCapture log;
    EXPECT_EQ(common()->IsValidTransform(transforms), *c.error == '\0');
    if (*c.error != '\0') {
      EXPECT_THAT(LogTexts(log, Error), ::testing::ElementsAre(c.error));
    }
  }
  // A refused transform is dropped with a warning; the request goes on to
  // the voice.
  SynthesisOutput output;
  output.transform_ = new markup::Transform;
  output.transform_->mutable_hmm_xforms()->set_voice_checksum(7);
  LogCapture log;
  std::unique_ptr<SynthesisState> state(common()->InitStreaming(&output));
  EXPECT_THAT(LogTexts(log, Warn), Contains("Invalid transform. Not applying"));
  EXPECT_THAT(LogTexts(log, Error),
              Contains("Buffered synthesis is not available for this voice"));
}

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
