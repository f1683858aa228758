// Synthesizer::Create from a voice project, and the synthesizer registry.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/mmap_file_resource.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/synthesizer/synthesizer.h"
#include "speech/tavo/engine/synthesizer/synthesizer_factory.h"
#include "speech/tavo/engine/testing/tone_synthesizer_for_test.h"

namespace speech {
namespace tavo {
namespace {

namespace fs = std::filesystem;
using testing_util::kToneSynthesizerForTestName;
using testing_util::ToneSynthesizerForTest;

// Counts the resources it makes; with `fail` it makes none.
template <class Resource>
class CountingFactory : public FileResourceFactoryBase {
 public:
  // Counts every call, including the calls that return null, so tests can prove that nothing was
  // asked for.
  FileResource* Manufacture() const override {
    ++made;
    return fail ? nullptr : new Resource;
  }
  // Mutable because Manufacture is const.
  mutable int made = 0;
  bool fail = false;
};

// The directory the lexicon build tool wrote the fixture's lexicons to.
std::string LexiconDir() {
  // When the variable is unset the result is empty, and SetUp then skips the test.
  const char* dir = std::getenv("TAVO_TEST_VOICE_LEXICON_DIR");
  return dir == nullptr ? std::string() : dir;
}

class CreateTest : public ::testing::Test {
 protected:
  // Registers the test class once for the whole suite, before any Create looks it up.
  static void SetUpTestSuite() {
    testing_util::RegisterToneSynthesizerForTest();
  }

  void SetUp() override {
    // Without the built lexicons there is nothing to point ActiveLexicon at.
    if (LexiconDir().empty()) {
      GTEST_SKIP() << "run through ctest: the lexicon is built by the tool";
    }
    // A copy of the fixture voice that each test may change.
    dir_ = ::testing::TempDir() + "tavo_create_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() +
           "/";
    // Clears anything left from an earlier run so that each test starts from the fixture files.
    fs::remove_all(dir_);
    fs::create_directories(dir_ + "voice");
    const std::string fixture =
        std::string(TAVO_TESTDATA_DIR) + "/synthesizer/";
    for (const char* name : {"voice.project", "engine.params", "data.params",
                             "speaker.params", "voice.dat"}) {
      fs::copy_file(fixture + "voice/" + name, dir_ + "voice/" + name);
    }
    fs::copy_file(fixture + "phone_defs.params", dir_ + "phone_defs.params");
    // Each test starts from the combined lexicon; tests that want another form append a second
    // ActiveLexicon line.
    UseLexicon("combined");
  }

  void TearDown() override {
    synthesizer_.reset();
    holder_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Points "ActiveLexicon" at the built lexicon of that form.
  void UseLexicon(const std::string& form) {
    SetProjectKey("ActiveLexicon", "\"@" + LexiconDir() +
                                       "/synthesizer_voice_" + form + ".lex\"");
  }

  // Appends `text` to the voice's file `name`.
  void Append(const std::string& name, const std::string& text) {
    // The newlines before and after put each appended definition on its own line, which
    // DropProjectKey needs because it matches lines by their start.
    std::ofstream(dir_ + "voice/" + name, std::ios::app) << "\n"
                                                         << text << "\n";
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + "voice/" + name, std::ios::trunc) << text;
  }
  void SetProjectKey(const std::string& key, const std::string& value) {
    Append("voice.project", key + " " + value + " ;");
  }
  // Drops every line that starts with the key and a space, including any lines appended earlier.
  void DropProjectKey(const std::string& key) {
    std::ifstream in(dir_ + "voice/voice.project");
    std::string line, kept;
    while (std::getline(in, line)) {
      if (line.rfind(key + " ", 0) != 0) kept += line + "\n";
    }
    Write("voice.project", kept);
  }

  // Loads the project and runs Create; the log lines it wrote.
  std::vector<std::string> Create() {
    ProjectFile project;
    std::unique_ptr<SimpleFileResource> file(SimpleFileResource::Open(
        dir_ + "voice/voice.project", FileResource::kRead));
    EXPECT_NE(file, nullptr);
    EXPECT_TRUE(project.tree_map().Load(file.get()));
    // The prefix makes the file names in the project resolve inside the copied voice directory.
    project.set_prefix(dir_ + "voice/");
    // A fresh holder for each call, so a failed case leaves no lexicon or parameters for the next
    // one.
    holder_.reset(new ProjectResourceHolder);
    LogCapture capture;
    synthesizer_.reset(Synthesizer::Create(project, true, holder_.get(),
                                           &params_factory_, &data_factory_));
    std::vector<std::string> errors;
    for (const LogCapture::Line& line : capture.lines()) {
      if (line.level >= Warn) errors.push_back(line.text);
    }
    return errors;
  }

  std::string Param(const std::string& key) const {
    const TreeMap& params = *holder_->params_;
    if (!params.contains(key)) return "<none>";
    return params[key]->ToString();
  }

  std::string dir_;
  CountingFactory<SimpleFileResource> params_factory_;
  CountingFactory<MmapFileResource> data_factory_;
  std::unique_ptr<ProjectResourceHolder> holder_;
  std::unique_ptr<Synthesizer> synthesizer_;
};

TEST_F(CreateTest, MergesParametersAndLoadsLexiconAndVoice) {
  EXPECT_EQ(Create(), std::vector<std::string>());
  ASSERT_NE(synthesizer_, nullptr);
  EXPECT_EQ(
      dynamic_cast<ToneSynthesizerForTest*>(synthesizer_.get())->voice_type(),
      2);
  // The engine file is merged last among the three core files, so its value is the one that
  // remains.
  EXPECT_EQ(Param("shared"), "\"engine\"");
  EXPECT_EQ(Param("data_only"), "\"data\"");
  // Set together with NoSpeakerFileIsFine: with the speaker file present its value replaces the
  // engine's "engine".
  EXPECT_EQ(Param("speaker_key"), "\"speaker\"");
  EXPECT_EQ(Param("suppress_missing_basetype_warning"), "<none>");
  EXPECT_EQ(synthesizer_->params(), holder_->params_.get());
  ASSERT_NE(synthesizer_->linguistic_attributes(), nullptr);
  EXPECT_TRUE(synthesizer_->linguistic_attributes()->initialized());
  // The combined lexicon keeps only the voice's language.
  ASSERT_NE(holder_->lexicon_, nullptr);
  EXPECT_EQ(synthesizer_->lexicon(), holder_->lexicon_.get());
  EXPECT_EQ(holder_->lexicon_->type_, Lexicon::kCombined);
  EXPECT_TRUE(holder_->lexicon_->Contains("cat_n"));
  EXPECT_FALSE(holder_->lexicon_->Contains("chat_n"));
  EXPECT_EQ(holder_->lexicon_->NumProns("cat_n"), 1);
  EXPECT_NE(holder_->voice_file_, nullptr);
  EXPECT_NE(holder_->lexicon_file_, nullptr);
}

TEST_F(CreateTest, CompressedLexiconIsNotFiltered) {
  UseLexicon("compressed");
  EXPECT_EQ(Create(), std::vector<std::string>());
  ASSERT_NE(synthesizer_, nullptr);
  EXPECT_EQ(holder_->lexicon_->type_, Lexicon::kCompressedSpellingsMarisa);
  EXPECT_TRUE(holder_->lexicon_->Contains("chat_n"));
}

TEST_F(CreateTest, TinySubsetSuppressesMissingBasetypeWarnings) {
  SetProjectKey("subset", "\"tiny\"");
  Create();
  ASSERT_NE(synthesizer_, nullptr);
  EXPECT_EQ(Param("suppress_missing_basetype_warning"), "true");
}

TEST_F(CreateTest, OtherSubsetAddsNothing) {
  SetProjectKey("subset", "\"full\"");
  Create();
  ASSERT_NE(synthesizer_, nullptr);
  EXPECT_EQ(Param("suppress_missing_basetype_warning"), "<none>");
}

// The required key is checked before any file is made, so both factory counts stay zero.
TEST_F(CreateTest, MissingRequiredKeyOpensNothing) {
  DropProjectKey("RunVoiceFile");
  EXPECT_EQ(Create(), std::vector<std::string>{
                          "Project file does not contain a definition for "
                          "\"RunVoiceFile\""});
  EXPECT_EQ(synthesizer_, nullptr);
  EXPECT_EQ(params_factory_.made + data_factory_.made, 0);
}

TEST_F(CreateTest, UnregisteredMethodIsRefused) {
  // No SetUp runs between the two passes, so the second pass appends a second synthesis_method
  // line; the error naming the second method shows that the later line wins.
  for (const char* method : {"nonesuch", "TONE_FOR_TEST"}) {
    Append("engine.params",
           std::string("synthesis_method \"") + method + "\" ;");
    EXPECT_EQ(Create(), std::vector<std::string>{
                            std::string("Failed to manufature a synthesizer "
                                        "called \"") +
                            method + "\"!"});
    EXPECT_EQ(synthesizer_, nullptr);
  }
}

TEST_F(CreateTest, SpeakerFileThatCannotBeOpenedFails) {
  SetProjectKey("SpeakerParamsFile", "\"absent.params\"");
  const std::vector<std::string> errors = Create();
  EXPECT_EQ(synthesizer_, nullptr);
  ASSERT_FALSE(errors.empty());
  // The last line comes from MergeParamsFile and carries the project's raw value, because the file
  // could not be opened at all.
  EXPECT_EQ(errors.back(),
            "Failed to load \"SpeakerParamsFile\" \"absent.params\" from "
            "project file");
}

TEST_F(CreateTest, NoSpeakerFileIsFine) {
  DropProjectKey("SpeakerParamsFile");
  EXPECT_EQ(Create(), std::vector<std::string>());
  ASSERT_NE(synthesizer_, nullptr);
  // Without the speaker file the engine's value of speaker_key remains.
  EXPECT_EQ(Param("speaker_key"), "\"engine\"");
}

// Damaged voices: each fails Create with its message last, and nothing is
// left half made.
TEST_F(CreateTest, DamagedVoicesFail) {
  struct Case {
    const char* file;
    const char* contents;  // Replaces the file.
    const char* error;     // The start of the last error line.
  };
  // An empty voice.dat fails when it is opened, while a non-empty file that is not a voice opens
  // and then fails in LoadVoice; the two cases give different messages.
  const Case kCases[] = {
      {"engine.params", "synthesis_method { ;",
       "Failed to load engine params file: "},
      {"engine.params", "unit_type \"phone\" ;",
       "Engine parameter 'synthesis_method' is missing or not a string"},
      {"engine.params", "synthesis_method 3 ;",
       "Engine parameter 'synthesis_method' is missing or not a string"},
      {"data.params", "language \"en-GB ;",
       "Failed to load language params file: "},
      {"voice.dat", "", "Failed to load \"RunVoiceFile\" \"voice.dat\""},
      {"voice.dat", "not a voice\n", "Failed to load voice: "},
      // The language a combined lexicon is reduced to must be a string.
      {"data.params", "language 5 ;", "Failed to load lexicon: "},
      {"speaker.params", "a $missing.key ;",
       "Failed to load speaker params file: "},
  };
  for (const Case& c : kCases) {
    // SetUp is called again to copy the fixture afresh, so each case damages one file of an
    // otherwise whole voice.
    SetUp();
    Write(c.file, c.contents);
    const std::vector<std::string> errors = Create();
    EXPECT_EQ(synthesizer_, nullptr) << c.file << ": " << c.contents;
    ASSERT_FALSE(errors.empty()) << c.file << ": " << c.contents;
    EXPECT_EQ(errors.back().rfind(c.error, 0), 0u)
        << errors.back() << " for " << c.file << ": " << c.contents;
  }
}

TEST_F(CreateTest, ParameterFilesThatCannotBeReadFail) {
  struct Case {
    const char* key;
    const char* contents;  // Of the file the key is pointed at; null: none.
    const char* error;
  };
  // A missing engine file fails in Create's own first open, with a message unlike the one
  // MergeParamsFile gives for the other keys; the compile message carries no file name because its
  // with_name is false.
  const Case kCases[] = {
      {"EngineParamsFile", nullptr, "Failed to load EngineParamsFile: "},
      {"DataParamsFile", nullptr,
       "Failed to load \"DataParamsFile\" \"other.params\" from project file"},
      {"CompileParamsFile", nullptr,
       "Failed to load \"CompileParamsFile\" \"other.params\" from project "
       "file"},
      {"CompileParamsFile", "x { ;", "Failed to load compile params file"},
  };
  for (const Case& c : kCases) {
    SetUp();
    SetProjectKey(c.key, "\"other.params\"");
    if (c.contents != nullptr) Write("other.params", c.contents);
    const std::vector<std::string> errors = Create();
    EXPECT_EQ(synthesizer_, nullptr) << c.key;
    ASSERT_FALSE(errors.empty()) << c.key;
    EXPECT_EQ(errors.back().rfind(c.error, 0), 0u) << errors.back();
  }
}

TEST_F(CreateTest, BadLexiconsFail) {
  // A parameter file named as the lexicon opens but does not load, while an absent file fails to
  // open; the two give different messages.
  SetProjectKey("ActiveLexicon", "\"data.params\"");
  std::vector<std::string> errors = Create();
  EXPECT_EQ(synthesizer_, nullptr);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back().rfind("Failed to load lexicon: ", 0), 0u)
      << errors.back();

  SetProjectKey("ActiveLexicon", "\"absent.lex\"");
  errors = Create();
  EXPECT_EQ(synthesizer_, nullptr);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(
      errors.back(),
      "Failed to load \"ActiveLexicon\" \"absent.lex\" from project file");
}

TEST_F(CreateTest, CompileParametersWithoutPhoneDefinitionsFail) {
  // The speaker file lacks what the attributes need, so Init fails and Create's own line comes
  // last.
  SetProjectKey("CompileParamsFile", "\"speaker.params\"");
  const std::vector<std::string> errors = Create();
  EXPECT_EQ(synthesizer_, nullptr);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back(), "Failed to compile linguistic attributes");
}

TEST_F(CreateTest, FactoryWithoutResourcesFailsWithoutAborting) {
  // First the parameter factory and then the data factory makes nothing; each time Create must log
  // and return null instead of crashing.
  params_factory_.fail = true;
  EXPECT_FALSE(Create().empty());
  EXPECT_EQ(synthesizer_, nullptr);
  params_factory_.fail = false;
  data_factory_.fail = true;
  EXPECT_FALSE(Create().empty());
  EXPECT_EQ(synthesizer_, nullptr);
}

TEST_F(CreateTest, LexiconAlreadyInTheHolderIsReused) {
  Create();
  ASSERT_NE(synthesizer_, nullptr);
  // A second voice over the same holder loads no second lexicon.
  const Lexicon* lexicon = holder_->lexicon_.get();
  ProjectFile project;
  std::unique_ptr<SimpleFileResource> file(SimpleFileResource::Open(
      dir_ + "voice/voice.project", FileResource::kRead));
  ASSERT_TRUE(project.tree_map().Load(file.get()));
  project.set_prefix(dir_ + "voice/");
  // Counted only after the first Create, so only the second run's requests are compared.
  const int made = data_factory_.made;
  std::unique_ptr<Synthesizer> second(Synthesizer::Create(
      project, true, holder_.get(), &params_factory_, &data_factory_));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->lexicon(), lexicon);
  // The holder still has the lexicon, so the data factory is asked only for the voice file.
  EXPECT_EQ(data_factory_.made, made + 1);  // The voice file only.
}

TEST(SynthesizerRegistryTest, ListsRegisteredNames) {
  testing_util::RegisterToneSynthesizerForTest();
  const std::vector<std::string> names = SynthesizerFactory::Names();
  EXPECT_NE(std::find(names.begin(), names.end(), kToneSynthesizerForTestName),
            names.end());
  const SynthesizerFactoryFunction make =
      SynthesizerFactory::Find(kToneSynthesizerForTestName);
  ASSERT_NE(make, nullptr);
  std::unique_ptr<Synthesizer> made(make());
  EXPECT_NE(dynamic_cast<ToneSynthesizerForTest*>(made.get()), nullptr);
  // A class made straight from the registry has no params, lexicon or attributes until Create
  // fills them in.
  EXPECT_EQ(made->params(), nullptr);
  EXPECT_EQ(made->lexicon(), nullptr);
  EXPECT_EQ(made->linguistic_attributes(), nullptr);
  EXPECT_EQ(SynthesizerFactory::Find("tone_for_tes"), nullptr);
  // The first entry of a name stays.
  SynthesizerFactory::Register(kToneSynthesizerForTestName, nullptr);
  EXPECT_EQ(SynthesizerFactory::Find(kToneSynthesizerForTestName), make);
}

TEST(SynthesizerRegistryTest, UncreatedSynthesizerFailsWithoutAborting) {
  ToneSynthesizerForTest synthesizer;
  LogCapture capture;
  EXPECT_FALSE(synthesizer.CompileLinguisticAttributes());
  EXPECT_EQ(capture.Summary(),
            std::vector<std::string>{
                "4 Failed to compile linguistic attributes. Params not set."});
  // A synthesizer that was never created refuses requests.
  SynthesisOutput output;
  // A one-word utterance with a real name, so the refusal cannot come from an empty request.
  output.utterance_ = new LinguisticUtterance;
  output.utterance_->words().Append()->set("name", "cat");
  capture.Clear();
  // A synthesizer that was never made by Create refuses the request with exactly one log line
  // instead of crashing.
  EXPECT_FALSE(synthesizer.WordIdsToUnits(&output));
  EXPECT_EQ(capture.lines().size(), 1u);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
