/*
 * Tests the file table and NorixMemoryFileResource through its factory. Each test enters strings
 * it owns, opens them by name, and checks lookup, limits, seeking, reading, character access and
 * cloning. The table is process-wide and outlives every test, so the fixture requires it to be
 * empty on entry and removes everything a test added.
 */
#include "speech/tavo/brivo_norix/norix_memory_file_resource.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"

namespace speech {
namespace tavo {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

class NorixMemoryFileResourceTest : public ::testing::Test {
 protected:
  // Entries left over from another test would break the counts here, so an empty table is a
  // precondition.
  void SetUp() override { ASSERT_EQ(NorixMemoryFileResource::file_count(), 0); }
  void TearDown() override {
    for (const auto& entry : added_) {
      NorixMemoryFileResource::RemoveFile(entry.first, entry.second);
    }
    EXPECT_EQ(NorixMemoryFileResource::file_count(), 0);
  }

  // Both the name and the pointer are recorded, because RemoveFile matches on both.
  void Add(const std::string& name, const std::string& data) {
    ASSERT_TRUE(
        NorixMemoryFileResource::AddFile(name, Bytes(data), data.size()));
    added_.push_back({name, Bytes(data)});
  }

  std::unique_ptr<FileResource> Open(const std::string& name) {
    std::unique_ptr<FileResource> resource(factory_.Manufacture());
    EXPECT_TRUE(
        resource->Get(name, FileResource::kRead, FileResource::kNoHint));
    return resource;
  }

  FileResourceFactory<NorixMemoryFileResource> factory_;
  std::vector<std::pair<std::string, const uint8_t*>> added_;
};

TEST_F(NorixMemoryFileResourceTest, ServesTheLoadersBytesInPlace) {
  const std::string voice = "voice bytes";
  Add("en/voice.dat", voice);
  std::unique_ptr<FileResource> fresh(factory_.Manufacture());
  // A fresh resource has no bytes, so it already reads as at its end.
  EXPECT_TRUE(fresh->eof());
  EXPECT_EQ(fresh->filename(), "");

  std::unique_ptr<FileResource> resource = Open("en/voice.dat");
  EXPECT_TRUE(resource->is_memory_mapped());
  EXPECT_EQ(resource->BufferPtr(), Bytes(voice));  // No copy.
  // "voice bytes" is 11 bytes long.
  EXPECT_EQ(resource->length(), 11);
  EXPECT_EQ(resource->filename(), "en/voice.dat");
  EXPECT_FALSE(resource->eof());
}

TEST_F(NorixMemoryFileResourceTest, FirstEntryOfAName) {
  const std::string first = "first", second = "second";
  Add("a", first);
  Add("a", second);
  // The second entry under "a" is shadowed by the first.
  EXPECT_EQ(Open("a")->BufferPtr(), Bytes(first));
}

TEST_F(NorixMemoryFileResourceTest, RefusesWritesAndUnknownNames) {
  const std::string data = "abc";
  Add("voice/project", data);
  std::unique_ptr<FileResource> resource(factory_.Manufacture());
  testing::internal::CaptureStdout();
  // Write mode is refused before any lookup, so nothing is printed.
  EXPECT_FALSE(resource->Get("voice/project", FileResource::kWrite,
                             FileResource::kNoHint));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  // Names compare byte for byte: a case change, a leading slash or a bare base name all miss.
  for (const char* name : {"voice/Project", "/voice/project", "project"}) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(
        resource->Get(name, FileResource::kRead, FileResource::kNoHint));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("File not found: ") + name +
                  "\nFiles loaded:\n  voice/project\n");
    // A failed Get leaves the resource at its end.
    EXPECT_TRUE(resource->eof());
  }
  LogCapture log;
  // The capture absorbs whatever the refused write logs.
  EXPECT_EQ(resource->write("x", 1, 1), 0);
}

TEST_F(NorixMemoryFileResourceTest, TableHoldsTwentyEntries) {
  // Makes 21 separate strings, so every entry has its own pointer and the 21st is kept for the
  // refused add.
  std::vector<std::string> data(NorixMemoryFileResource::kMaxFiles + 1, "x");
  for (int i = 0; i < NorixMemoryFileResource::kMaxFiles; ++i) {
    Add("f" + std::to_string(i), data[i]);
  }
  LogCapture log;
  EXPECT_FALSE(NorixMemoryFileResource::AddFile("f20", Bytes(data[20]), 1));
  EXPECT_EQ(NorixMemoryFileResource::file_count(), 20);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_THAT(log.lines()[0].text, HasSubstr("File table is full"));
  // Removing one makes room again.
  NorixMemoryFileResource::RemoveFile("f3", Bytes(data[3]));
  // Removing f3 frees one slot. Recording f20 in added_ lets TearDown remove it, while TearDown's
  // attempt on f3 finds nothing and does nothing.
  EXPECT_TRUE(NorixMemoryFileResource::AddFile("f20", Bytes(data[20]), 1));
  added_.push_back({"f20", Bytes(data[20])});
}

TEST_F(NorixMemoryFileResourceTest, RefusesNegativeLengths) {
  LogCapture log;
  EXPECT_FALSE(NorixMemoryFileResource::AddFile("x", Bytes("abc"), -1));
  EXPECT_FALSE(NorixMemoryFileResource::AddFile("x", nullptr, 3));
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(NorixMemoryFileResourceTest, SeekKeepsThePositionInsideTheData) {
  const std::string data(10, 'x');
  Add("f", data);
  struct Case {
    int64_t start;
    FileResource::FilePointer origin;
    int64_t offset;
    int64_t expected;
  };
  // For example, {5, kCurrent, −6} has base 5 and −6 < −5, which gives 0. {3, kEnd, INT64_MAX} has
  // base 10 and a positive offset, which gives 10 without overflowing.
  const Case cases[] = {
      {0, FileResource::kBegin, 4, 4},
      {4, FileResource::kCurrent, 3, 7},
      {4, FileResource::kCurrent, -4, 0},
      {0, FileResource::kEnd, -3, 7},
      {0, FileResource::kEnd, 5, 10},
      {0, FileResource::kBegin, 11, 10},
      {5, FileResource::kCurrent, -6, 0},
      {0, FileResource::kBegin, -1, 0},
      {3, FileResource::kEnd, INT64_MAX, 10},
      {3, FileResource::kCurrent, INT64_MIN, 0},
  };
  std::unique_ptr<FileResource> resource = Open("f");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.start << " " << static_cast<int>(c.origin) << " "
                 << c.offset);
    ASSERT_TRUE(resource->Seek(FileResource::kBegin, c.start));
    EXPECT_TRUE(resource->Seek(c.origin, c.offset));
    EXPECT_EQ(resource->Tell(), c.expected);
    EXPECT_EQ(resource->BufferPtr(), Bytes(data) + c.expected);
    // The resource is at its end exactly when the position reaches length 10.
    EXPECT_EQ(resource->eof(), c.expected == 10);
  }
}

TEST_F(NorixMemoryFileResourceTest, ReadCopiesWholeItems) {
  const std::string data = "0123456789abc";  // 13 bytes
  Add("f", data);
  std::unique_ptr<FileResource> resource = Open("f");
  LogCapture log;
  char out[64] = {};
  ASSERT_TRUE(resource->Seek(FileResource::kBegin, 4));  // 9 bytes left
  // The 9 remaining bytes hold 9 / 4 = 2 whole items, so 8 bytes are copied and the position moves
  // from 4 to 12.
  EXPECT_EQ(resource->read(out, 4, 10), 2);
  EXPECT_EQ(std::string(out, 8), "456789ab");
  EXPECT_EQ(resource->Tell(), 12);
  EXPECT_TRUE(log.lines().empty());

  ASSERT_TRUE(resource->Seek(FileResource::kBegin, 10));  // 3 bytes left
  // The 3 remaining bytes hold 0 whole items, so the read logs one line and the position stays at
  // 10.
  EXPECT_EQ(resource->read(out, 4, 1), 0);
  EXPECT_EQ(resource->Tell(), 10);
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Attempt to read beyond buffer, going anyway"));

  ASSERT_TRUE(resource->Seek(FileResource::kBegin, 0));
  EXPECT_EQ(resource->read(out, 1, 5), 5);
  EXPECT_EQ(std::string(out, 5), "01234");
  // An element size of 0 returns before any check that logs.
  EXPECT_EQ(resource->read(out, 0, 5), 0);
  // 8 bytes remain, and 8 / INT64_MAX = 0 whole items, so nothing is copied and the position stays
  // at 5.
  EXPECT_EQ(resource->read(out, INT64_MAX, INT64_MAX), 0);
  EXPECT_EQ(resource->Tell(), 5);
}

TEST_F(NorixMemoryFileResourceTest, CharactersAndLines) {
  const std::string data = "AB\nC";
  Add("f", data);
  std::unique_ptr<FileResource> resource = Open("f");
  char line[10];
  // gets keeps the newline. The third call, at the end of the data, returns null.
  ASSERT_NE(resource->gets(line, 10), nullptr);
  EXPECT_STREQ(line, "AB\n");
  ASSERT_NE(resource->gets(line, 10), nullptr);
  EXPECT_STREQ(line, "C");
  EXPECT_EQ(resource->gets(line, 10), nullptr);

  // get_char at the end returns −1.
  EXPECT_EQ(resource->get_char(), -1);
  EXPECT_EQ(resource->un_get_char('z'), 'z');
  // un_get_char only steps back one byte, so the next get_char reads the stored 'C', not 'z'.
  EXPECT_EQ(resource->get_char(), 'C');  // The bytes are not changed.
  resource->rewind();
  EXPECT_EQ(resource->un_get_char('q'), 'q');
  // At position 0 un_get_char still returns its argument, but the position cannot go lower.
  EXPECT_EQ(resource->Tell(), 0);
  EXPECT_EQ(resource->get_char(), 'A');
  EXPECT_TRUE(resource->flush());
}

TEST_F(NorixMemoryFileResourceTest, CloneKeepsThePositionAndMovesOnItsOwn) {
  const std::string data = "abcdef";
  Add("f", data);
  std::unique_ptr<FileResource> resource = Open("f");
  ASSERT_TRUE(resource->Seek(FileResource::kBegin, 2));
  std::unique_ptr<FileResource> clone(resource->Clone());
  EXPECT_EQ(clone->filename(), "");
  EXPECT_EQ(clone->Tell(), 2);
  EXPECT_EQ(clone->length(), 6);
  EXPECT_EQ(clone->get_char(), 'c');
  EXPECT_EQ(resource->Tell(), 2);
  EXPECT_EQ(resource->get_char(), 'c');
  // The clone advanced one byte past 2 in the same bytes, while the original kept its own
  // position.
  EXPECT_EQ(clone->BufferPtr(), Bytes(data) + 3);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
