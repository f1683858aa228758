/*
 * Exercises the file helpers on memory resources and stdio resources. The cases cover path base
 * names, stripping and splitting lines, lines that cross the 2048-byte chunk, token delimiters and
 * the 8192-byte cut, and Expect's logging. Some tests show that end-of-data is seen differently:
 * stdio reports it only after a read has failed.
 */
#include "speech/tavo/engine/common/core/file_utils.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"

namespace speech {
namespace tavo {
namespace {

using ::testing::ElementsAre;
using MemoryResource = MemoryFileResourceImpl<SimpleFileResource>;

// A trailing '/' or a lone "/" returns the path unchanged, and a backslash is not a separator.
TEST(FilenameTest, BaseNames) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"./speech/tavo/engine/common/core/bit_vector-inl", "bit_vector-inl"},
      {"abc", "abc"},
      {"a/b/", "a/b/"},
      {"/x", "x"},
      {"", ""},
      {"/", "/"},
      {"a\\b", "a\\b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(file_utils::Filename(c.path), c.name) << c.path;
  }
}

// The loop ends on eof(), so a stdio resource yields one extra empty line before the end is seen.
std::vector<std::string> AllLines(FileResource* resource) {
  std::vector<std::string> lines;
  while (!resource->eof()) lines.push_back(file_utils::getline(resource));
  return lines;
}

TEST(GetlineTest, StripsAndSplits) {
  // Leading blanks are stripped, and so are the trailing blank, CR and LF. "next" has no newline,
  // and the memory resource's eof ends the loop after it.
  const std::string text = "  a b \r\nnext";
  MemoryResource resource(text.data(), text.size());
  EXPECT_THAT(AllLines(&resource), ElementsAre("a b", "next"));
}

TEST(GetlineTest, LongLinesComeBackWhole) {
  // With 2047 bytes a chunk is exactly full without a newline, so getline reads again and gets
  // just "\n". Lengths of 2048 and above span two or more chunks and must be joined.
  for (size_t size : {2046, 2047, 2048, 4094, 5000}) {
    const std::string line(size, 'q');
    const std::string text = line + "\nrest\n";
    MemoryResource resource(text.data(), text.size());
    EXPECT_THAT(AllLines(&resource), ElementsAre(line, "rest")) << size;
  }
}

// After "two\n" the stdio end indicator is not yet set. One more getline reads nothing and returns
// "", and only then does eof turn true.
TEST(GetlineTest, StdioReportsTheEndOnlyAfterAnEmptyRead) {
  TempFile file("one\ntwo\n");
  std::unique_ptr<FileResource> resource(
      SimpleFileResource::Open(file.path(), FileResource::kRead));
  ASSERT_NE(resource, nullptr);
  EXPECT_THAT(AllLines(resource.get()), ElementsAre("one", "two", ""));
}

// An empty token marks the end, which GetToken returns once the data runs out.
std::vector<std::string> AllTokens(FileResource* resource) {
  std::vector<std::string> tokens;
  while (true) {
    std::string token = file_utils::GetToken(resource);
    if (token.empty()) break;
    tokens.push_back(token);
  }
  return tokens;
}

TEST(GetTokenTest, SkipsSpaceAndControlCharacters) {
  // Tab, newline, \x01, \x7f and \v all split tokens. Bytes above 0x7f are not delimiters and stay
  // part of the last token.
  const std::string text = std::string(" \t\nabc def\n\x01gh\x7fij\v\xc3\xa9z");
  MemoryResource resource(text.data(), text.size());
  EXPECT_THAT(AllTokens(&resource),
              ElementsAre("abc", "def", "gh", "ij", "\xc3\xa9z"));
  EXPECT_EQ(file_utils::GetToken(&resource), "");
}

// The memory resource stops at eof after 'x'. The stdio one needs a further get_char that returns
// -1. Both yield "x" and then "".
TEST(GetTokenTest, SingleByteOnEveryResource) {
  TempFile file("x");
  std::unique_ptr<FileResource> stdio(
      SimpleFileResource::Open(file.path(), FileResource::kRead));
  MemoryResource memory("x", 1);
  for (FileResource* resource :
       {stdio.get(), static_cast<FileResource*>(&memory)}) {
    EXPECT_EQ(file_utils::GetToken(resource), "x");
    EXPECT_EQ(file_utils::GetToken(resource), "");
  }
}

// 9000 bytes split as 8192 plus 808, and a third call finds the end.
TEST(GetTokenTest, LongTokensAreCut) {
  const std::string text(9000, 't');
  MemoryResource resource(text.data(), text.size());
  EXPECT_EQ(file_utils::GetToken(&resource).size(), 8192u);
  EXPECT_EQ(file_utils::GetToken(&resource).size(), 808u);
  EXPECT_EQ(file_utils::GetToken(&resource), "");
}

// The first Expect reads "<END>" and logs. The second reads "<UNIT>", matches, and logs nothing,
// so exactly one line is recorded.
TEST(ExpectTest, LogsMismatchAndCarriesOn) {
  const std::string text = "<END> <UNIT>";
  MemoryResource resource(text.data(), text.size());
  LogCapture log;
  file_utils::Expect("<UNIT>", &resource);
  file_utils::Expect("<UNIT>", &resource);
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Error in reading voice file. Expected '<UNIT>', "
                          "got '<END>'"));
}

}  // namespace
}  // namespace tavo
}  // namespace speech
