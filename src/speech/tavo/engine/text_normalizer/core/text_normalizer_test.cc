// The text normaliser's set-up from a voice project and its request entry,
// with the fixture voice of testdata/text_normalizer.

#include "speech/tavo/engine/text_normalizer/core/text_normalizer.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "google/protobuf/text_format.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/mmap_file_resource.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/phonology/phonotactics/params_for_test.h"

namespace speech {
namespace tavo {
namespace {

using ::testing::ElementsAre;

// The directory the lexicon build tool wrote the fixture lexicon to.
std::string LexiconDir() {
  // The variable is unset outside the build's test runner; SetUp then skips every test rather than
  // failing on a lexicon that was never built.
  const char* dir = std::getenv("TAVO_TEST_TEXT_NORM_LEXICON_DIR");
  return dir == nullptr ? std::string() : dir;
}

// A parse failure is only a non-fatal expectation, so the sentence is returned as the parser left
// it and the calling test still goes on to its own checks.
markup::Sentence ParseSentence(const std::string& text) {
  markup::Sentence sentence;
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &sentence))
      << text;
  return sentence;
}

class TextNormalizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (LexiconDir().empty()) {
      GTEST_SKIP() << "run through ctest: the lexicon is built by the tool";
    }
    // Relative file names in the project resolve under this prefix, as the expected
    // "missing.params" errors show; an "@" value, as here and in the Tarsel case, names a file
    // outside that directory.
    const std::string dir =
        std::string(TAVO_TESTDATA_DIR) + "/text_normalizer/";
    std::unique_ptr<SimpleFileResource> file(
        SimpleFileResource::Open(dir + "voice.project", FileResource::kRead));
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(project_.tree_map().Load(file.get()));
    project_.set_prefix(dir);
    SetProjectKey("ActiveLexicon",
                  "@" + LexiconDir() + "/text_normalizer_combined.lex");
  }

  void SetProjectKey(const std::string& key, const std::string& value) {
    // Builds one line of parameter text, key "value" ;, and merges it into the project map, so the
    // value given last is the one Init reads.
    testing_util::SetParams(key + " \"" + value + "\" ;", &project_.tree_map());
  }

  // Runs Init; the error lines it logged.
  std::vector<std::string> Init(bool expect) {
    // The capture holds only what Init logs while it is alive; lines at Error level or above are
    // kept and lower levels are dropped.
    LogCapture capture;
    EXPECT_EQ(normalizer_.Init(project_, &holder_, &params_factory_,
                               &lexicon_factory_),
              expect);
    std::vector<std::string> errors;
    for (const LogCapture::Line& line : capture.lines()) {
      if (line.level >= Error) errors.push_back(line.text);
    }
    return errors;
  }

  // Tokenises the sentence in text form and runs the chain.
  std::unique_ptr<SynthesisOutput> Run(const std::string& sentence) {
    const markup::Sentence markup = ParseSentence(sentence);
    // The second markup kind is passed as null, because TokenizeAndSettings accepts exactly one of
    // the two (see ExactlyOneMarkup).
    std::unique_ptr<SynthesisOutput> output(
        normalizer_.TokenizeAndSettings(&markup, nullptr));
    // A refused request yields null, which is returned without running the chain so that the
    // caller's ASSERT_NE reports it.
    if (output != nullptr) {
      EXPECT_TRUE(normalizer_.controller()->Run(output.get()));
    }
    return output;
  }

  static std::vector<std::string> Words(const SynthesisOutput& output) {
    std::vector<std::string> words;
    // Each word is expected to have a string "name"; the sil entries at both ends come from the
    // chain, not from the text.
    for (const LinguisticItem* word = output.utterance_->words().head();
         word != nullptr; word = word->next()) {
      words.push_back(*(*word)["name"]->sval);
    }
    return words;
  }

  ProjectFile project_;
  ProjectResourceHolder holder_;
  FileResourceFactory<SimpleFileResource> params_factory_;
  FileResourceFactory<MmapFileResource> lexicon_factory_;
  TextNormalizer normalizer_;
};

// The offsets count characters of the text with the end one past the last: "hello" spans 0..5 and
// "world" 6..11 after the space; a request without a transform gets none.
TEST_F(TextNormalizerTest, HelloWorldBecomesFramedWords) {
  EXPECT_THAT(Init(true), ::testing::IsEmpty());
  EXPECT_NE(holder_.lexicon_, nullptr);
  EXPECT_TRUE(holder_.params_->dot_contains("text_norm.modules"));
  EXPECT_TRUE(holder_.params_->dot_contains("phonotactics.max_onset"));
  const std::unique_ptr<SynthesisOutput> output =
      Run("say { text: \"hello world\" }");
  ASSERT_NE(output, nullptr);
  EXPECT_THAT(Words(*output), ElementsAre("sil", "hello", "world", "sil"));
  // head() is the token before "hello", matching the leading sil word, so next() is the first word
  // of the text.
  const LinguisticItem* hello = output->utterance_->tokens().head()->next();
  EXPECT_EQ((*hello)["start_char"]->ival, 0);
  EXPECT_EQ((*hello)["end_char"]->ival, 5);
  EXPECT_EQ((*hello->next())["start_char"]->ival, 6);
  EXPECT_EQ((*hello->next())["end_char"]->ival, 11);
  EXPECT_EQ(output->transform_, nullptr);
}

// A request may carry its own lexicon entries, utterance parameters and a transform; the entry is
// then found by its spelling in the request lexicon, and rate becomes an utterance feature.
TEST_F(TextNormalizerTest, RequestEntriesParamsAndTransform) {
  Init(true);
  const std::unique_ptr<SynthesisOutput> output =
      Run("say { text: \"tomato\" } "
          "entry { id: \"tomato_n\" c: \"\" s { id: \"s0\" v: \"tomato\" } "
          "p { id: \"p\" v: \"t @0 . m a1 . t ai2\" } } "
          "params { val { name: \"rate\" ival: 3 } } "
          "transform { }");
  ASSERT_NE(output, nullptr);
  EXPECT_TRUE(output->request_lexicon_.Contains("tomato_n"));
  EXPECT_THAT(output->request_lexicon_.WordIdsFromSpelling("tomato"),
              ElementsAre("tomato_n"));
  EXPECT_EQ(output->utterance_->features()["rate"]->ival, 3);
  EXPECT_NE(output->transform_, nullptr);
}

TEST_F(TextNormalizerTest, RefusedRequests) {
  Init(true);
  // Every case is refused with null; in the first, one entry has a bad pronunciation, and the
  // whole request fails even though a valid entry follows it.
  const struct {
    const char* sentence;
    const char* error;  // The last error line.
  } cases[] = {
      {"say { text: \"a\" } entry { id: \"bad\" c: \"\" p { id: \"p\" v: \"q\" "
       "} } entry { id: \"good\" c: \"\" }",
       "Error in adding user defined lexicon entries"},
      {"say { text: \"a\" } params { val { name: \"x\" } }",
       "Error in adding user defined params entries"},
      {"say { text: \"a\" } say { }",
       // The serialised sentence, cut at its first NUL byte.
       "textnorm: Failed to convert text string \"\n\x03\n\x01"
       "a\n\" to "
       "tokens"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sentence);
    const markup::Sentence sentence = ParseSentence(c.sentence);
    LogCapture capture;
    EXPECT_EQ(normalizer_.TokenizeAndSettings(&sentence, nullptr), nullptr);
    ASSERT_FALSE(capture.lines().empty());
    EXPECT_EQ(capture.lines().back().text, c.error);
  }
}

// Both pointers null, both set, or only the second set are each refused with exactly one logged
// line.
TEST_F(TextNormalizerTest, ExactlyOneMarkup) {
  Init(true);
  const markup::Sentence sentence;
  const Sentence tavo2;
  const struct {
    const markup::Sentence* first;
    const Sentence* second;
    const char* error;
  } cases[] = {
      {nullptr, nullptr, "No markup supplied!"},
      {&sentence, &tavo2, "Can only accept one type of markup!"},
      {nullptr, &tavo2, "tavo2 markup is not supported in Sorvi!"},
  };
  for (const auto& c : cases) {
    LogCapture capture;
    EXPECT_EQ(normalizer_.TokenizeAndSettings(c.first, c.second), nullptr);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].text, c.error);
  }
}

// Without Init the normaliser refuses any request; the capture only keeps the log quiet, and its
// lines are not checked.
TEST_F(TextNormalizerTest, NotInitialisedRefusesRequests) {
  const markup::Sentence sentence;
  LogCapture capture;
  EXPECT_EQ(normalizer_.TokenizeAndSettings(&sentence, nullptr), nullptr);
}

// Each case copies the fixture project, changes or drops one key and checks the start of Init's
// last log line; every case has a fresh holder, so no lexicon from an earlier case is held over.
TEST_F(TextNormalizerTest, InitErrors) {
  const std::string dir = std::string(TAVO_TESTDATA_DIR) + "/text_normalizer/";
  const std::string tarsel_params = ::testing::TempDir() + "tarsel.params";
  // A params file naming only the module Tarsel, so Init gets past loading and fails when the
  // modules are set up.
  std::ofstream(tarsel_params) << "text_norm.modules { \"Tarsel\" } ;\n";
  const struct {
    const char* key;
    std::string value;  // Empty: the key is dropped.
    std::string error;  // The last error line.
  } cases[] = {
      {"TextNormParamsFile", "", "Project file does not contain "},
      {"DataParamsFile", "missing.params",
       "Failed to load DataParamsFile \"" + dir +
           "missing.params\" from project file"},
      {"TextNormParamsFile", "missing.params",
       "Failed to load TextNormParamsFile " + dir +
           "missing.params from project file"},
      {"TextNormParamsFile", "lexicon.txt", "Failed to load params"},
      {"ActiveLexicon", "missing.lex",
       "Failed to open lexicon resource: " + dir + "missing.lex"},
      {"ActiveLexicon", "data.params", "Failed to load lexicon"},
      // "Tarsel" is not built into this engine.
      {"TextNormParamsFile", "@" + tarsel_params,
       "Initialization of text norm modules failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value);
    ProjectResourceHolder holder;
    TextNormalizer normalizer;
    ProjectFile project;
    // A deep copy, so the fixture's own map stays unchanged for the next case.
    project.tree_map().DeepCopy(project_.tree_map());
    project.set_prefix(project_.prefix());
    if (c.value.empty()) {
      testing_util::DropParam(c.key, &project.tree_map());
    } else {
      testing_util::SetParams(std::string(c.key) + " \"" + c.value + "\" ;",
                              &project.tree_map());
    }
    LogCapture capture;
    EXPECT_FALSE(
        normalizer.Init(project, &holder, &params_factory_, &lexicon_factory_));
    ASSERT_FALSE(capture.lines().empty());
    // Only a prefix is compared, because the logged message may go on past the expected text.
    EXPECT_EQ(capture.lines().back().text.substr(0, c.error.size()), c.error);
  }
}

// With a lexicon already in the holder, Init keeps it and does not open ActiveLexicon, so the
// missing file logs no error and the pointer stays the same.
TEST_F(TextNormalizerTest, AHeldLexiconIsNotReloaded) {
  holder_.lexicon_.reset(new CombinedLexicon);
  const Lexicon* held = holder_.lexicon_.get();
  SetProjectKey("ActiveLexicon", "missing.lex");
  EXPECT_THAT(Init(true), ::testing::IsEmpty());
  EXPECT_EQ(holder_.lexicon_.get(), held);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
