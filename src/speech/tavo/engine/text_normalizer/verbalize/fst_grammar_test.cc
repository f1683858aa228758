/*
 * Tests FstGrammar on real archives opened through a SimpleFileResource. The number grammar is
 * written once per suite by the generator tool into a temporary file. A one-rule archive is built
 * in memory. Cases cover rewriting in both byte and utf8 modes, logging of a missing rule, and
 * load failures from bad archives and unreadable symbol tables.
 */
#include "speech/tavo/engine/text_normalizer/verbalize/fst_grammar.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/flags.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"
#include "speech/tavo/engine/text_normalizer/verbalize/number_grammar_for_test.h"

namespace speech {
namespace tavo {
namespace {

class FstGrammarTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Turns off the FST library's fatal-error flag so that the bad archives below come back as
    // failed loads.
    FLAGS_fst_error_fatal = false;
    // Written once for the whole suite and deleted in TearDownTestSuite, so every test reads the
    // same file.
    numbers_ = new TempFile("");
    ASSERT_TRUE(WriteNumberGrammarForTest(numbers_->path()));
  }
  static void TearDownTestSuite() { delete numbers_; }

  static bool Load(const std::string& path, FstGrammar* grammar,
                   const std::string& input_mode = "byte",
                   const std::string& output_mode = "byte") {
    SimpleFileResource resource;
    // A resource that fails to open is reported as a test failure, but Load still runs on it.
    EXPECT_TRUE(resource.Get(path, FileResource::kRead, FileResource::kNoHint));
    return grammar->Load(&resource, input_mode, output_mode);
  }

  static TempFile* numbers_;
};

TempFile* FstGrammarTest::numbers_ = nullptr;

TEST_F(FstGrammarTest, RewritesThroughTheNamedRule) {
  // ASCII digits are the same in both modes, so both give one rewrite.
  for (const std::string mode : {"byte", "utf8"}) {
    FstGrammar grammar;
    ASSERT_TRUE(Load(numbers_->path(), &grammar, mode, mode));
    EXPECT_TRUE(grammar.CheckTransducer("CARDINAL_NUMBER_NAME"));
    std::string words;
    ASSERT_TRUE(grammar.RewriteBytes("CARDINAL_NUMBER_NAME", "1984", &words));
    EXPECT_EQ("one thousand nine hundred eighty four", words);
    // No rewrite of what is not a number; the output is left alone.
    words = "kept";
    EXPECT_FALSE(grammar.RewriteBytes("CARDINAL_NUMBER_NAME", "1x", &words));
    EXPECT_EQ("kept", words);
  }
}

TEST_F(FstGrammarTest, MissingRuleIsLoggedAndFails) {
  // The archive holds only "OTHER", so the check logs exactly one error line.
  const TempFile archive(OtherRuleArchiveForTest());
  FstGrammar grammar;
  ASSERT_TRUE(Load(archive.path(), &grammar));
  LogCapture log;
  EXPECT_FALSE(grammar.CheckTransducer("CARDINAL_NUMBER_NAME"));
  EXPECT_EQ(std::vector<std::string>(
                {"Transducer \"CARDINAL_NUMBER_NAME\" is missing from the "
                 "archive"}),
            log.Texts(Error));
  std::string words = "kept";
  EXPECT_FALSE(grammar.RewriteBytes("CARDINAL_NUMBER_NAME", "1", &words));
  EXPECT_EQ("kept", words);
  // A missing rule does not stop other rules in the same archive from rewriting.
  EXPECT_TRUE(grammar.RewriteBytes("OTHER", "a", &words));
  EXPECT_EQ("b", words);
}

TEST_F(FstGrammarTest, BadArchivesAndModesFailToLoad) {
  const std::string good = OtherRuleArchiveForTest();
  const TempFile empty("");
  const TempFile text("not an archive at all");
  // Half of a valid archive, cut at an arbitrary byte.
  const TempFile truncated(good.substr(0, good.size() / 2));
  for (const TempFile* file : {&empty, &text, &truncated}) {
    FstGrammar grammar;
    LogCapture log;
    EXPECT_FALSE(Load(file->path(), &grammar));
    EXPECT_FALSE(log.Texts(Error).empty());
    // A grammar that did not load rewrites nothing.
    std::string words;
    // Even after a failed load, RewriteBytes returns false rather than using a broken manager.
    EXPECT_FALSE(grammar.RewriteBytes("OTHER", "a", &words));
  }
  const TempFile archive(good);
  // An unreadable symbol table path fails the load in either mode position. The archive itself
  // loads first, so the last error line is the mode error.
  for (const auto& modes : std::vector<std::pair<std::string, std::string>>{
           {"/nonexistent/symbols.txt", "byte"},
           {"byte", "/nonexistent/symbols.txt"}}) {
    FstGrammar grammar;
    LogCapture log;
    EXPECT_FALSE(Load(archive.path(), &grammar, modes.first, modes.second));
    EXPECT_EQ("Invalid mode or symbol table path.", log.Texts(Error).back());
  }
}

}  // namespace
}  // namespace tavo
}  // namespace speech
