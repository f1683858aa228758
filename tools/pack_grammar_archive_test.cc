// Runs pack_grammar_archive and reads back what it writes.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/fst_test_util.h"
#include "nlp/fst/lib/vector_fst.h"
#include "speech/tavo/engine/common/compat/grm_manager.h"
#include "speech/tavo/engine/common/compat/sttable_reader.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"

namespace {

using nlp_fst::StdArc;
using nlp_fst::VectorFst;
using nlp_fst::testing::Describe;
using nlp_fst::testing::MakeFst;
using speech::tavo::TempFile;

// Serializes an FST into a string through an output stream, and the test fails if writing fails.
// The fixture passes these bytes to TempFile, so each FST becomes a file whose path can be given
// to the tool.
std::string FileOf(const VectorFst<StdArc>& fst) {
  std::ostringstream strm;
  EXPECT_TRUE(fst.Write(strm, nlp_fst::FstWriteOptions("x")));
  return strm.str();
}

// Builds a shell command from the tool's path and `args` and discards the tool's standard error.
// It returns the exit code when the tool exited normally, and -1 otherwise (for example when it
// was killed by a signal). Arguments are not quoted, so a path containing a space would split into
// two arguments.
int RunTool(const std::string& args) {
  const std::string command =
      std::string(PACK_GRAMMAR_ARCHIVE_PATH) + " " + args + " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PackGrammarArchiveTest : public ::testing::Test {
 protected:
  // The arc lists give up_ the label pairs 'a'/'A' and 'b'/'B'. They give unsorted_ 'z' listed
  // before 'y', so its labels are out of order.
  PackGrammarArchiveTest()
      : up_(MakeFst(2, 0, {{0, 'a', 'A', 0, 1}, {0, 'b', 'B', 0.5, 1}},
                    {{1, 0}})),
        unsorted_(MakeFst(2, 0, {{0, 'z', 'z', 0, 1}, {0, 'y', 'y', 0, 0}},
                          {{1, 1.5}})),
        up_file_(FileOf(up_)),
        unsorted_file_(FileOf(unsorted_)),
        archive_("") {}

  // Every entry of the archive as key, type and content.
  std::vector<std::string> Entries() {
    // Reads the archive back and formats each entry as "key type description". A single vector
    // comparison then checks the keys, the FST type and the content. Error() is checked after the
    // loop, so an archive the reader stops on partway fails the test.
    std::ifstream strm(archive_.path(), std::ios::binary);
    speech::tavo::compat::STTableStreamReader reader(&strm);
    std::vector<std::string> entries;
    for (reader.Reset(); !reader.Done(); reader.Next()) {
      entries.push_back(reader.GetKey() + " " + reader.GetFst()->Type() + " " +
                        Describe(*reader.GetFst()));
    }
    EXPECT_FALSE(reader.Error());
    return entries;
  }

  const VectorFst<StdArc> up_;
  const VectorFst<StdArc> unsorted_;
  const TempFile up_file_;
  const TempFile unsorted_file_;
  const TempFile archive_;
};

TEST_F(PackGrammarArchiveTest, WhatItWritesLoadsBackEqual) {
  // An empty type runs the tool without --fst_type, and the entries are then expected as "vector".
  // Every run writes to the same archive path, so Entries() sees only the latest run. The expected
  // order "up", "odd" is the argument order, not sorted key order.
  for (const std::string type : {"", "vector", "const"}) {
    SCOPED_TRACE(type);
    const std::string option = type.empty() ? "" : "--fst_type=" + type;
    ASSERT_EQ(0, RunTool(option + " " + archive_.path() + " up " +
                         up_file_.path() + " odd " + unsorted_file_.path()));
    const std::string shown = type.empty() ? "vector" : type;
    EXPECT_EQ(
        std::vector<std::string>({"up " + shown + " " + Describe(up_),
                                  "odd " + shown + " " + Describe(unsorted_)}),
        Entries());
  }
  // After the loop the archive holds the "const" run. Rewriting "b" through "up" must give "B",
  // the output label that up_ pairs with 'b'.
  speech::tavo::SimpleFileResource resource;
  ASSERT_TRUE(resource.Get(archive_.path(), speech::tavo::FileResource::kRead,
                           speech::tavo::FileResource::kNoHint));
  speech::tavo::compat::GrmManager manager;
  ASSERT_TRUE(manager.LoadArchive(&resource));
  std::string out;
  ASSERT_TRUE(manager.RewriteBytes("up", "b", &out));
  EXPECT_EQ("B", out);
}

TEST_F(PackGrammarArchiveTest, Failures) {
  struct Case {
    std::string args;
    int status;
  };
  // Usage errors exit with 2: a missing archive, key or file, an unpaired key, or an empty
  // --fst_type value. Failures while running exit with 1: an unopenable input, the output path
  // given as an input, an unknown type, a failed conversion, or an archive in a directory that
  // does not exist.
  const Case cases[] = {
      {"", 2},
      {archive_.path(), 2},
      {archive_.path() + " up", 2},
      {archive_.path() + " up " + up_file_.path() + " odd", 2},
      {"--fst_type= " + archive_.path() + " up " + up_file_.path(), 2},
      {archive_.path() + " up /nonexistent/file", 1},
      {archive_.path() + " up " + archive_.path(), 1},
      {"--fst_type=no_such " + archive_.path() + " up " + up_file_.path(), 1},
      // A string FST cannot hold a state with two arcs.
      {"--fst_type=compact_string " + archive_.path() + " up " +
           up_file_.path(),
       1},
      {"/nonexistent/dir/a.far up " + up_file_.path(), 1},
  };
  for (const Case& c : cases) {
    // Labels any failure with the arguments of the case that produced it.
    SCOPED_TRACE(c.args);
    EXPECT_EQ(c.status, RunTool(c.args));
  }
}

}  // namespace
