#include "speech/tavo/engine/text_normalizer/verbalize/fst_grammar.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/vector_fst.h"
#include "speech/tavo/engine/common/compat/sttable_writer.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"

namespace speech {
namespace tavo {
namespace {

// An archive holding one rule, "OTHER", that maps "a" to "b".
std::string OtherRuleArchive() {
  nlp_fst::VectorFst<nlp_fst::StdArc> fst;
  fst.AddState();
  fst.AddState();
  fst.SetStart(0);
  fst.SetFinal(1, 0);
  fst.AddArc(0, nlp_fst::StdArc('a', 'b', 0, 1));
  std::ostringstream out;
  EXPECT_TRUE(compat::WriteGrammarArchive({{"OTHER", &fst}}, &out));
  return out.str();
}

class FstGrammarTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FLAGS_fst_error_fatal = false;
    numbers_ = new TempFile("");
    const std::string command =
        std::string(MAKE_NUMBER_GRAMMAR_PATH) + " " + numbers_->path();
    ASSERT_EQ(0, std::system(command.c_str()));
  }
  static void TearDownTestSuite() { delete numbers_; }

  static bool Load(const std::string& path, FstGrammar* grammar,
                   const std::string& input_mode = "byte",
                   const std::string& output_mode = "byte") {
    SimpleFileResource resource;
    EXPECT_TRUE(resource.Get(path, FileResource::kRead, FileResource::kNoHint));
    return grammar->Load(&resource, input_mode, output_mode);
  }

  static TempFile* numbers_;
};

TempFile* FstGrammarTest::numbers_ = nullptr;

TEST_F(FstGrammarTest, RewritesThroughTheNamedRule) {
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
  const TempFile archive(OtherRuleArchive());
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
  EXPECT_TRUE(grammar.RewriteBytes("OTHER", "a", &words));
  EXPECT_EQ("b", words);
}

TEST_F(FstGrammarTest, BadArchivesAndModesFailToLoad) {
  const std::string good = OtherRuleArchive();
  const TempFile empty("");
  const TempFile text("not an archive at all");
  const TempFile truncated(good.substr(0, good.size() / 2));
  for (const TempFile* file : {&empty, &text, &truncated}) {
    FstGrammar grammar;
    LogCapture log;
    EXPECT_FALSE(Load(file->path(), &grammar));
    EXPECT_FALSE(log.Texts(Error).empty());
    // A grammar that did not load rewrites nothing.
    std::string words;
    EXPECT_FALSE(grammar.RewriteBytes("OTHER", "a", &words));
  }
  const TempFile archive(good);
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
