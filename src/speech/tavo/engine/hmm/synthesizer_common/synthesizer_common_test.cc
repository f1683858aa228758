// Creating the HMM synthesizers from a voice project with the synthetic
// voice, and the speaker-transform check.

#include "speech/tavo/engine/hmm/synthesizer_common/synthesizer_common.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
#include "speech/tavo/engine/hmm/synthesizer/encoded_hmm_voice.h"
#include "speech/tavo/engine/hmm/testing/labelled_phones.h"
#include "speech/tavo/engine/hmm/testing/log_texts_for_test.h"
#include "speech/tavo/engine/hmm/testing/resource_for_test.h"
#include "speech/tavo/engine/hmm/testing/test_hmm_voice.h"
#include "speech/tavo/engine/synthesizer/synthesis_output.h"
#include "speech/tavo/engine/synthesizer/synthesizer.h"
#include "speech/tavo/engine/synthesizer/voice_info.h"
#include "speech/tavo/engine/testing/utterance_builder.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;

// An unset variable gives an empty string, and SetUp then skips the test.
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
    // Each test gets its own directory, named after the test.
    dir_ = ::testing::TempDir() + "tavo_hmm_create_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() +
           "/";
    // Leftovers of an earlier run are removed first, because std::filesystem::copy_file with
    // default options fails when the target exists.
    fs::remove_all(dir_);
    fs::create_directories(dir_ + "voice");
    const std::string fixture =
        std::string(TAVO_TESTDATA_DIR) + "/synthesizer/";
    for (const char* name :
         {"voice.project", "engine.params", "data.params", "speaker.params"}) {
      fs::copy_file(fixture + "voice/" + name, dir_ + "voice/" + name);
    }
    fs::copy_file(fixture + "phone_defs.params", dir_ + "phone_defs.params");
    // The lexicon path comes from the environment, so this line is appended to the copied project
    // rather than kept in the fixture.
    Append("ActiveLexicon \"@" + LexiconDir() +
           "/synthesizer_voice_combined.lex\" ;");
  }

  void TearDown() override {
    // The synthesizer is released before the holder it was created with, which is the reverse of
    // creation order. The tests call TearDown and then SetUp to start each case on a fresh
    // directory.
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
    WriteVoice(options, nullptr);
  }

  // The synthetic voice, re-encoded by `target` unless it is null.
  void WriteVoice(const TestHmmVoiceOptions& options, HmmVoice* target) {
    // The voice file is always voice/voice.dat. When re-encoding, it is written twice: first in
    // the flexible encoding, then overwritten with the target's encoding.
    const std::string path = dir_ + "voice/voice.dat";
    {
      std::unique_ptr<SimpleFileResource> out(
          SimpleFileResource::Open(path, FileResource::kWrite));
      // These assertions end only this helper on failure, not the calling test.
      ASSERT_NE(out, nullptr);
      ASSERT_TRUE(WriteTestHmmVoice(options, out.get()));
    }
    if (target == nullptr) return;
    SpecializedHmmVoice<StandardHmmVoiceTraits> source;
    {
      std::unique_ptr<SimpleFileResource> in(
          SimpleFileResource::Open(path, FileResource::kRead));
      ASSERT_NE(in, nullptr);
      // The voice-info line must be consumed before Load, just as LoadVoice does.
      ASSERT_NE(VoiceInfo().Load(in.get()), VoiceInfo::kUnknown);
      ASSERT_TRUE(source.Load(in.get(), nullptr));
    }
    // The target takes its content from the loaded flexible voice and then saves its own encoding
    // to the same path.
    ASSERT_TRUE(target->CompressFrom(source));
    std::unique_ptr<SimpleFileResource> out(
        SimpleFileResource::Open(path, FileResource::kWrite));
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(target->Save(out.get()));
  }

  // Creates the synthesizer of `method` with `extra` appended to the engine
  // parameters; the log texts.
  std::vector<std::string> Create(const std::string& method,
                                  const std::string& extra = "") {
    // The fixture's engine parameters name the tone synthesizer; name
    // `method` instead.
    std::string text;
    {
      std::ifstream in(dir_ + "voice/engine.params");
      text.assign(std::istreambuf_iterator<char>(in),
                  std::istreambuf_iterator<char>());
    }
    // The replacement needs the exact text of the fixture's method line. If it is absent, the
    // expectation fails and the file is rewritten with only `extra` added.
    const std::string tone = "synthesis_method \"tone_for_test\"";
    const size_t at = text.find(tone);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) {
      text.replace(at, tone.size(), "synthesis_method \"" + method + "\"");
    }
    // Truncating rewrites the parameters, with `extra` on its own line after them.
    std::ofstream(dir_ + "voice/engine.params", std::ios::trunc)
        << text << "\n"
        << extra << "\n";
    ProjectFile project;
    std::unique_ptr<SimpleFileResource> file(SimpleFileResource::Open(
        dir_ + "voice/voice.project", FileResource::kRead));
    EXPECT_NE(file, nullptr);
    EXPECT_TRUE(project.tree_map().Load(file.get()));
    project.set_prefix(dir_ + "voice/");
    holder_.reset(new ProjectResourceHolder);
    // The capture covers only the creation, so the returned texts hold just the creation's log
    // lines.
    LogCapture log;
    synthesizer_.reset(Synthesizer::Create(project, true, holder_.get(),
                                           &params_factory_, &data_factory_));
    return LogTexts(log);
  }

  SynthesizerCommon* common() const {
    // Null when creation failed or made a synthesizer of another kind.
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
    // Only the streaming method logs this announcement.
    if (c.announces) {
      EXPECT_THAT(log, Contains("Embedded HMM synthesizer initialized."));
    }
    TearDown();
    SetUp();
  }
}

TEST_F(HmmCreateTest, NoVoiceLineOrAnotherVoiceKindFails) {
  {
    // The file starts with the HMM tag but has no voice-info line before it, so LoadVoice cannot
    // determine the type and creation fails.
    std::ofstream(dir_ + "voice/voice.dat") << "<BRASK-HMM-VOICE>\n";
    const std::vector<std::string> log = Create("hmm");
    EXPECT_EQ(synthesizer_, nullptr);
    EXPECT_THAT(log, Contains(HasSubstr("Cannot determine voice type")));
  }
  TearDown();
  SetUp();
  // Here the voice-info line is present, but the tag after it belongs to another voice kind, and
  // the HMM voice refuses it.
  std::ofstream(dir_ + "voice/voice.dat", std::ios::trunc)
      << "VIRELLE0\r\n<UNIT-SELECTION-VOICE>\n";
  const std::vector<std::string> log = Create("embedded_hmm");
  EXPECT_EQ(synthesizer_, nullptr);
  EXPECT_THAT(log, Contains(HasSubstr("Invalid opening tag in HMM voice")));
}

// `phones` (the utterance builder's notation) labelled for the synthetic
// voice, every token asking for F0 factor `f0` unless it is 1.
std::unique_ptr<LinguisticUtterance> Labelled(const std::string& phones,
                                              float f0 = 1.0f) {
  TreeMap labels;
  // Labels are read from the synthetic voice's own parameters with no options set.
  TestResource text(TestHmmVoiceParams({}), ResourceKind::kMapped);
  EXPECT_TRUE(labels.Load(text.get()));
  auto utt = LabelledPhones(labels, phones);
  EXPECT_NE(utt, nullptr);
  if (utt == nullptr) return utt;
  // An F0 factor of 1 leaves tokens without any voice modification.
  if (f0 != 1.0f) {
    for (LinguisticItem* token : testing_util::Items(utt->tokens())) {
      auto* mod = new TreeMap;
      // Each token gets its own map holding the factor as a one-element vector under "f0".
      mod->set_val("f0", new Val(std::vector<float>{f0}));
      token->set_val("voicemod", new Val(mod, true));
    }
  }
  return utt;
}

// What one streamed request gave.
struct Spoken {
  bool started = false;  // InitStreaming gave a state.
  // The last state status, still 0 when streaming never started.
  int status = 0;
  std::vector<short> samples;
};

// Streams `utt` 2048 samples at a time, with `transforms` when given.
Spoken Speak(const SynthesizerCommon& synthesizer, LinguisticUtterance* utt,
             const SpeakerTransformsProto* transforms = nullptr) {
  Spoken spoken;
  SynthesisOutput output;
  output.utterance_ = utt;
  if (transforms != nullptr) {
    output.transform_ = new markup::Transform;
    *output.transform_->mutable_hmm_xforms() = *transforms;
  }
  std::unique_ptr<SynthesisState> state(synthesizer.InitStreaming(&output));
  // `utt` stays with the caller; the output refers to it only while InitStreaming reads it.
  output.utterance_ = nullptr;
  if (state == nullptr) return spoken;
  spoken.started = true;
  std::vector<short> buffer(2048);
  // The cap of 1000 calls of 2048 samples each bounds a state that never reaches finished or
  // failed.
  for (int calls = 0;
       calls < 1000 && state->status != SynthesisState::kFinished &&
       state->status != SynthesisState::kFailed;
       ++calls) {
    // Only the first `n` samples of the buffer are new on each call.
    const int n = synthesizer.UnitsToWaveStreamed(&output, buffer.data(),
                                                  buffer.size(), state.get());
    spoken.samples.insert(spoken.samples.end(), buffer.begin(),
                          buffer.begin() + n);
  }
  spoken.status = state->status;
  return spoken;
}

TEST_F(HmmCreateTest, StreamingSynthesizerSpeaksAPhoneString) {
  WriteVoice(16000);
  Create("embedded_hmm");
  ASSERT_NE(common(), nullptr);
  auto utt = Labelled("sama/'s-a.m-a");
  const Spoken spoken = Speak(*common(), utt.get());
  ASSERT_TRUE(spoken.started);
  EXPECT_EQ(spoken.status, SynthesisState::kFinished);
  // About half a second: two 0.2 s edges and two phones.
  EXPECT_GT(spoken.samples.size(), 16000u * 4 / 10);
  EXPECT_LT(spoken.samples.size(), 16000u * 2);
}

// The pitch of samples [from, from + length) by autocorrelation: the
// shortest lag between 2.5 and 20 ms within 5 % of the strongest.
double PitchOf(const std::vector<short>& x, size_t from, size_t length) {
  // Lags 40 to 320 at 16000 Hz span 2.5 to 20 ms, which is pitches of 400 down to 50 Hz. Index 39
  // stays 0 as the left neighbour of lag 40.
  std::vector<double> sums(321, 0.0);
  double best = 0.0;
  for (int lag = 40; lag <= 320; ++lag) {
    // Sums stop at the end of the window and of the samples, so a window near the end uses fewer
    // products.
    for (size_t i = from; i + lag < from + length && i + lag < x.size(); ++i) {
      sums[lag] += static_cast<double>(x[i]) * x[i + lag];
    }
    best = std::max(best, sums[lag]);
  }
  for (int lag = 40; lag <= 320; ++lag) {
    // A local peak near the strongest.
    if (best > 0.0 && sums[lag] >= 0.95 * best && sums[lag] >= sums[lag - 1] &&
        (lag == 320 || sums[lag] >= sums[lag + 1])) {
      // Near 135 Hz the chosen lag is about 118, giving 16000 / 118, or about 135.6 Hz. No
      // positive correlation gives 0.
      return 16000.0 / lag;
    }
  }
  return 0.0;
}

// The pitch in the middle of unit item `unit` (frame 0 gives no samples).
double UnitPitch(const LinguisticUtterance& utt, int unit,
                 const std::vector<short>& samples) {
  const LinguisticItem* item = testing_util::Items(utt.units())[unit];
  // The unit's midpoint in samples is shifted back one 80-sample frame, because the first frame
  // yields no samples. For a unit from 0.3 to 0.5 s, mid is 6320 and the window is [6000, 6640).
  const double mid =
      ((*item)["start"]->fval + (*item)["end"]->fval) / 2.0 * 16000.0 - 80.0;
  return PitchOf(samples, static_cast<size_t>(mid) - 320, 640);
}

TEST_F(HmmCreateTest, EveryEncodingAndExcitationSpeaks) {
  struct Encoding {
    const char* name;
    std::function<HmmVoice*()> make;
  };
  // The flexible entry gives null, so WriteVoice keeps the file in its first encoding.
  const Encoding encodings[] = {
      {"flexible", []() -> HmmVoice* { return nullptr; }},
      {"lossless",
       []() -> HmmVoice* {
         return new SpecializedHmmVoice<BinaryHmmVoiceTraits>;
       }},
      {"16bit",
       []() -> HmmVoice* {
         return new SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint16_t>>;
       }},
      {"8bit",
       []() -> HmmVoice* {
         return new SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint8_t>>;
       }},
  };
  struct Excitation {
    unsigned int voice_type;
    const char* name;
    bool speaks;
  };
  // Voice type 5 speaks with every excitation listed. Voice type 0 speaks only with pulse and
  // mirelo_mcep, and the others fail to set up their models.
  const Excitation excitations[] = {
      {5, "pulse", true},
      {5, "ap_server", true},
      {5, "ap_embedded", true},
      {5, "mirelo_mcep", true},
      {5, "mirelo_mcep_band_ap", true},
      {0, "pulse", true},
      {0, "mirelo_mcep", true},
      {0, "ap_server", false},
      {0, "ap_embedded", false},
      {0, "ap_embedded_pulses", false},
      {0, "mirelo_mcep_band_ap", false},
  };
  // This list runs parallel to `excitations` by index, so both must keep the same length and
  // order.
  const bool harmonic[] = {false, false, false, true,  true, false,
                           true,  false, false, false, false};
  for (const Encoding& encoding : encodings) {
    for (size_t e = 0; e < sizeof(excitations) / sizeof(excitations[0]); ++e) {
      const Excitation& c = excitations[e];
      SCOPED_TRACE(std::string(encoding.name) + " voice type " +
                   std::to_string(c.voice_type) + " " + c.name);
      TestHmmVoiceOptions options;
      options.voice_type = c.voice_type;
      std::unique_ptr<HmmVoice> target(encoding.make());
      WriteVoice(options, target.get());
      Create("embedded_hmm",
             std::string("hmms.excitation_type \"") + c.name + "\" ;");
      ASSERT_NE(common(), nullptr);
      auto utt = Labelled("sama/'s-a.m-a");
      LogCapture log;
      const Spoken spoken = Speak(*common(), utt.get());
      EXPECT_EQ(spoken.started, c.speaks);
      if (!c.speaks) {
        EXPECT_THAT(LogTexts(log, Error), Contains("Failed to setup models"));
      } else {
        EXPECT_EQ(spoken.status, SynthesisState::kFinished);
        const LinguisticItem* last = utt->units().tail();
        // The utterance's end time in 80-sample frames at 16000 Hz. An end of 0.6 s gives 120
        // frames.
        const size_t frames = static_cast<size_t>(
            std::lround((*last)["end"]->fval * 16000.0 / 80.0));
        if (harmonic[e]) {
          // Harmonic excitations emit whole frames, between frames - 6 and frames - 2. Every other
          // excitation emits exactly frames - 2 frames, so 120 frames give 9440 samples.
          EXPECT_EQ(spoken.samples.size() % 80, 0u);
          EXPECT_LE(spoken.samples.size(), (frames - 2) * 80);
          EXPECT_GE(spoken.samples.size(), (frames - 6) * 80);
        } else {
          EXPECT_EQ(spoken.samples.size(), (frames - 2) * 80);
        }
        // The stressed "a" at the voice's 135 Hz. The synthetic voice has
        // fewer F0 densities than a quantized codebook has levels, and the
        // codebook then holds the first of them only (120 Hz).
        const double pitch = UnitPitch(*utt, 1, spoken.samples);
        const double expected =
            std::string(encoding.name).find("bit") != std::string::npos ? 120.0
                                                                        : 135.0;
        // The pitch must be within 2 percent, for example 132.3 to 137.7 Hz for 135.
        EXPECT_NEAR(pitch, expected, expected * 0.02);
        // The F0-factor and repeatability checks run for the flexible encoding only.
        if (std::string(encoding.name) == "flexible") {
          // Twice the F0 asked for, twice the pitch.
          auto high = Labelled("sama/'s-a.m-a", 2.0f);
          const Spoken doubled = Speak(*common(), high.get());
          EXPECT_NEAR(UnitPitch(*high, 1, doubled.samples), 270.0,
                      270.0 * 0.02);
          // The same request again gives the same samples.
          auto again = Labelled("sama/'s-a.m-a");
          // Streaming the same labels twice must give identical samples, so nothing from one
          // request may carry into the next.
          EXPECT_EQ(Speak(*common(), again.get()).samples, spoken.samples);
        }
      }
      // A fresh directory and synthesizer for every encoding and excitation pair.
      TearDown();
      SetUp();
    }
  }
}

// Silences at both ends, whose spectra have a regression class of their own.
constexpr char kSilences[] = "sil/sil sama/'s-a.m-a sil/sil";

TEST_F(HmmCreateTest, IdentityTransformChangesNothing) {
  WriteVoice(16000);
  Create("embedded_hmm");
  ASSERT_NE(common(), nullptr);
  auto plain = Labelled(kSilences);
  const Spoken reference = Speak(*common(), plain.get());
  // Regression class 3 (the silence spectra: 25 static values and two
  // windows' worth of dynamics) maps to an identity: 75 one-value blocks of
  // 1, no bias.
  SpeakerTransformsProto transforms;
  LinearTransformProto* identity = transforms.add_transforms();
  // There are 75 one-value blocks with weight 1 and bias 0, one for each value of the class's 25
  // statics and their dynamics.
  for (int k = 0; k < 75; ++k) {
    identity->add_blocks()->add_vals(1.0f);
    identity->add_bias(0.0f);
  }
  // There are four entries, one per regression class, and only the fourth differs from the others.
  for (uint32_t k : {0u, 0u, 0u, 1u}) transforms.add_classes_to_xforms(k);
  ASSERT_TRUE(common()->IsValidTransform(transforms));
  auto utt = Labelled(kSilences);
  const Spoken adapted = Speak(*common(), utt.get(), &transforms);
  ASSERT_TRUE(adapted.started);
  // An identity must leave every sample unchanged.
  EXPECT_EQ(adapted.samples, reference.samples);
  // It is applied: a bias on the silences' gain changes their samples.
  identity->set_bias(0, -3.0f);
  auto louder = Labelled(kSilences);
  const Spoken shifted = Speak(*common(), louder.get(), &transforms);
  ASSERT_TRUE(shifted.started);
  EXPECT_NE(shifted.samples, reference.samples);
}

// The synthesizer before any voice: no rate.
class BareSynthesizer : public SynthesizerCommon {
 public:
  // Never makes a voice, so this synthesizer can only be used without one.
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
  // A default proto passes because the synthetic voice's checksum is 0, the default type is the
  // supported one and blocks default to inverted. The third case is also not inverted, but only
  // the type error appears, because that check runs first.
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
    // Only fields that differ from the proto defaults are set.
    if (c.checksum != 0) transforms.set_voice_checksum(c.checksum);
    if (c.type >= 0) {
      transforms.set_xform_type(static_cast<TransformType>(c.type));
    }
    if (!c.inverted) transforms.set_inverted_blocks(false);
    LogCapture log;
    EXPECT_EQ(common()->IsValidTransform(transforms), *c.error == '\0');
    if (*c.error != '\0') {
      // Each refused case must log exactly one error, the first failed check.
      EXPECT_THAT(LogTexts(log, Error), ::testing::ElementsAre(c.error));
    }
  }
  // A refused transform is dropped with a warning; the request goes on to
  // the voice.
  SynthesisOutput output;
  // A checksum of 7 mismatches the voice, so the transform is dropped with a warning and streaming
  // goes on without it. The flexible voice of the "hmm" method then refuses buffered synthesis.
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
