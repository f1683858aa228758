// The memory-mapped and in-memory resources, and how every resource agrees on
// the bytes of one file.

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/file_utils.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/mmap_file_resource.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"

namespace speech {
namespace tavo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using MemoryResource = MemoryFileResourceImpl<SimpleFileResource>;

// Byte i is i * 7 modulo 256. Since 7 is odd, the first 256 bytes all differ, so a read from the
// wrong offset shows up as wrong data.
std::string Bytes(int n) {
  std::string bytes;
  for (int i = 0; i < n; ++i) bytes.push_back(static_cast<char>(i * 7));
  return bytes;
}

// Both memory-backed resources over the same 100 bytes, so that every cursor
// case runs on each.
class MemoryBackedTest : public ::testing::TestWithParam<bool> {
 protected:
  // The true parameter maps the temporary file holding bytes_; false serves bytes_ directly,
  // without copying.
  MemoryBackedTest() : bytes_(Bytes(100)), file_(bytes_) {
    if (GetParam()) {
      resource_.reset(
          MmapFileResource::Open(file_.path(), FileResource::kRead));
    } else {
      resource_.reset(new MemoryResource(bytes_.data(), bytes_.size()));
    }
  }

  // Declared before file_, so it is built first; file_ is initialised from it.
  const std::string bytes_;
  TempFile file_;
  std::unique_ptr<FileResource> resource_;
};

// Names the two instances Mmap and Memory in the test output.
INSTANTIATE_TEST_SUITE_P(Kinds, MemoryBackedTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Mmap" : "Memory";
                         });

// Every seek and read from a given position: its result, where it leaves
// the position and what it logs.
TEST_P(MemoryBackedTest, ClampsSeeksAndReads) {
  ASSERT_NE(resource_, nullptr);
  enum Op { kSeek, kRead };
  const char* const kOver =
      "3 Attempt to read over buffer boundary, truncating read";
  // Each case gives the starting position, the operation's arguments, and the expected return
  // (true or false for a seek, the element count for a read). It also gives the expected end
  // position and the expected log lines, each prefixed by 3 for a warning or 4 for an error.
  const struct {
    Op op;
    int64_t from;
    int64_t a;  // Seek: the origin. Read: the element size.
    int64_t b;  // Seek: the offset. Read: the count.
    int64_t result;
    int64_t to;
    std::vector<std::string> log;
  } cases[] = {
      {kSeek, 0, FileResource::kBegin, 100, true, 100, {}},
      {kSeek, 5, FileResource::kBegin, 101, false, 5, {}},
      {kSeek, 5, FileResource::kEnd, 101, false, 5, {}},
      {kSeek,
       96,
       FileResource::kCurrent,
       10,
       true,
       100,
       {"3 Attempt to seek beyond buffer end (by 6 bytes)!"}},
      {kSeek,
       5,
       FileResource::kBegin,
       -1,
       true,
       0,
       {"3 Attempt to seek before buffer start!"}},
      {kSeek,
       5,
       FileResource::kCurrent,
       -6,
       true,
       0,
       {"3 Attempt to seek before buffer start!"}},
      {kSeek, 5, FileResource::kEnd, -4, true, 96, {}},
      {kSeek, 5, FileResource::kEnd, 0, true, 100, {}},
      {kSeek,
       5,
       FileResource::kEnd,
       3,
       true,
       100,
       {"3 Attempt to seek beyond buffer end (by 3 bytes)!"}},
      {kSeek,
       5,
       FileResource::kEnd,
       INT64_MIN,
       true,
       0,
       {"3 Attempt to seek before buffer start!"}},
      // An origin that names no position (3: the one such value the
      // enumeration's range holds; a value outside it is undefined).
      {kSeek, 5, 3, 3, true, 5, {}},
      {kSeek,
       100,
       FileResource::kCurrent,
       100,
       true,
       100,
       {"3 Attempt to seek beyond buffer end (by 100 bytes)!"}},
      {kRead, 0, 4, 25, 25, 100, {}},
      {kRead, 90, 4, 3, 2, 98, {kOver}},
      {kRead,
       98,
       4,
       1,
       0,
       98,
       {kOver,
        "4 Attempt to read beyond buffer, length = 100, cur_pos_ = 98, "
        "sizeof_element = 4, count = 1"}},
      {kRead, 98, 1, 2, 2, 100, {}},
      {kRead,
       100,
       1,
       1,
       0,
       100,
       {kOver,
        "4 Attempt to read beyond buffer, length = 100, cur_pos_ = 100, "
        "sizeof_element = 1, count = 1"}},
      {kRead, 10, 0, 5, 0, 10, {}},
      {kRead, 10, 1, 0, 0, 10, {}},
      // So large that the byte count would overflow: only cut short.
      {kRead,
       0,
       INT64_MAX / 2,
       4,
       0,
       0,
       {kOver,
        "4 Attempt to read beyond buffer, length = 100, cur_pos_ = 0, "
        "sizeof_element = 4611686018427387903, count = 4"}},
  };
  for (const auto& c : cases) {
    // Every case starts with a plain seek to `from`, made before the capture opens, so only the
    // operation under test is logged.
    ASSERT_TRUE(resource_->Seek(FileResource::kBegin, c.from));
    // A fresh zeroed buffer for each case, so bytes copied by an earlier read cannot pass for this
    // one.
    std::vector<char> out(100, '\0');
    LogCapture log;
    int64_t result;
    if (c.op == kSeek) {
      result =
          resource_->Seek(static_cast<FileResource::FilePointer>(c.a), c.b);
    } else {
      result = resource_->read(out.data(), c.a, c.b);
    }
    const std::string name = std::string(c.op == kSeek ? "seek " : "read ") +
                             std::to_string(c.from) + " " +
                             std::to_string(c.a) + " " + std::to_string(c.b);
    EXPECT_EQ(result, c.result) << name;
    EXPECT_EQ(resource_->Tell(), c.to) << name;
    // eof must hold exactly when the position has reached the end.
    EXPECT_EQ(resource_->eof(), c.to == 100) << name;
    EXPECT_EQ(log.Summary(), c.log) << name;
    // A read must have copied result * a source bytes starting at `from`; e.g. 2 elements of 4
    // read from 90 are bytes 90 to 97.
    if (c.op == kRead && result > 0) {
      EXPECT_EQ(std::string(out.data(), result * c.a),
                bytes_.substr(c.from, result * c.a))
          << name;
    }
  }
}

TEST_P(MemoryBackedTest, CharactersAndBufferPointer) {
  ASSERT_NE(resource_, nullptr);
  // Both kinds report memory mapping, a length of 100, and a flush that succeeds without doing
  // anything.
  EXPECT_TRUE(resource_->is_memory_mapped());
  EXPECT_EQ(resource_->length(), 100);
  EXPECT_TRUE(resource_->flush());
  const uint8_t* start = resource_->BufferPtr();
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(memcmp(start, bytes_.data(), 100), 0);
  // At position 0, un_get_char has nowhere to step back to, yet it still returns its argument.
  EXPECT_EQ(resource_->un_get_char('q'), 'q');
  EXPECT_EQ(resource_->Tell(), 0);
  EXPECT_TRUE(resource_->Seek(FileResource::kCurrent, 37));
  EXPECT_EQ(resource_->BufferPtr(), start + 37);
  // get_char returns the byte as unsigned, hence the cast of the char in bytes_.
  EXPECT_EQ(resource_->get_char(), static_cast<uint8_t>(bytes_[37]));
  // Stepping back after a read makes the same byte come again; the 'q' passed in is never stored.
  EXPECT_EQ(resource_->un_get_char('q'), 'q');
  EXPECT_EQ(resource_->get_char(), static_cast<uint8_t>(bytes_[37]));
  EXPECT_TRUE(resource_->Seek(FileResource::kEnd, 0));
  // At the end, get_char returns -1 and leaves the position at 100.
  EXPECT_EQ(resource_->get_char(), -1);
  EXPECT_EQ(resource_->Tell(), 100);
  resource_->rewind();
  EXPECT_EQ(resource_->Tell(), 0);
  // Writing is refused; the raw write behind fprintf writes nothing.
  LogCapture log;
  EXPECT_EQ(resource_->write("a", 1, 1), 0);
  EXPECT_EQ(resource_->fprintf("%d", 5), 0);
  // The memory under the resource is byte for byte unchanged after the refused writes.
  EXPECT_EQ(memcmp(start, bytes_.data(), 100), 0);
}

TEST(MemoryResourceTest, GetsReadsLinesThroughGetChar) {
  const std::string text = "abcdef\n";
  MemoryResource resource(text.data(), text.size());
  char buf[8];
  // gets stores at most n - 1 bytes. From "abcdef\n" with n = 5, the first call yields "abcd", the
  // second the rest including the newline, and the third finds the end and returns nullptr.
  EXPECT_EQ(resource.gets(buf, 5), buf);
  EXPECT_STREQ(buf, "abcd");
  EXPECT_EQ(resource.gets(buf, 5), buf);
  EXPECT_STREQ(buf, "ef\n");
  EXPECT_EQ(resource.gets(buf, 5), nullptr);
  strcpy(buf, "zz");
  // With n = 1 only the terminator fits, which overwrites "zz" with an empty string.
  EXPECT_EQ(resource.gets(buf, 1), buf);
  EXPECT_STREQ(buf, "");
  resource.rewind();
  // With n = 0 nothing is written or consumed, and buf is still returned.
  EXPECT_EQ(resource.gets(buf, 0), buf);
  EXPECT_EQ(resource.Tell(), 0);
}

TEST(MemoryResourceTest, CloneSharesTheBlockFromTheStart) {
  const std::string bytes = Bytes(20);
  MemoryResource resource(bytes.data(), bytes.size());
  ASSERT_TRUE(resource.Seek(FileResource::kBegin, 7));
  // A clone made at position 7 starts at 0 and leaves the original's position alone.
  std::unique_ptr<FileResource> clone(resource.Clone());
  EXPECT_EQ(clone->Tell(), 0);
  EXPECT_EQ(clone->length(), 20);
  EXPECT_EQ(clone->filename(), "buffer");
  // The clone points at the caller's bytes themselves; no copy is made.
  EXPECT_EQ(clone->BufferPtr(), reinterpret_cast<const uint8_t*>(bytes.data()));
  EXPECT_EQ(resource.Tell(), 7);

  TempFile file(bytes);
  MemoryResource loaded;
  // A resource loaded by Get owns its block; its clone takes the file's path as its name and
  // shares that block.
  ASSERT_TRUE(
      loaded.Get(file.path(), FileResource::kRead, FileResource::kNoHint));
  ASSERT_TRUE(loaded.Seek(FileResource::kBegin, 3));
  // Declared after `loaded`, so it is destroyed first; the clone does not own the block that
  // `loaded` frees.
  std::unique_ptr<FileResource> loaded_clone(loaded.Clone());
  EXPECT_EQ(loaded_clone->filename(), file.path());
  // The clone is at 0 and the original at 3 in the same block, so their pointers differ by three
  // bytes.
  EXPECT_EQ(loaded_clone->BufferPtr() + 3, loaded.BufferPtr());
}

TEST(MemoryResourceTest, GetFailures) {
  MemoryResource resource;
  // A default resource has no data: eof holds and BufferPtr is null.
  EXPECT_TRUE(resource.eof());
  EXPECT_EQ(resource.BufferPtr(), nullptr);
  TempFile file("abc");
  LogCapture log;
  // A write mode is refused before any file is opened, so it logs nothing; only the missing file
  // below logs, through the loader's fopen.
  EXPECT_FALSE(
      resource.Get(file.path(), FileResource::kWrite, FileResource::kNoHint));
  const std::string missing = testing::TempDir() + "tavo_missing_file";
  EXPECT_FALSE(
      resource.Get(missing, FileResource::kRead, FileResource::kNoHint));
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Failed to fopen path \"" + missing + "\""));
  // The failed calls leave the resource empty, and the refused write-mode call left the file's
  // contents as they were.
  EXPECT_TRUE(resource.eof());
  EXPECT_EQ(resource.length(), 0);
  EXPECT_EQ(file.Read(), "abc");
}

TEST(MemoryResourceTest, EmptyFileIsEmptyData) {
  TempFile file("");
  MemoryResource resource;
  // An empty file still loads: the block has one byte of room but the length is 0, so eof holds
  // and get_char returns -1.
  ASSERT_TRUE(
      resource.Get(file.path(), FileResource::kRead, FileResource::kNoHint));
  EXPECT_EQ(resource.length(), 0);
  EXPECT_TRUE(resource.eof());
  EXPECT_EQ(resource.get_char(), -1);
  EXPECT_EQ(file_utils::getline(&resource), "");
}

TEST(MemoryResourceTest, SecondGetReplacesTheData) {
  TempFile first("first"), second("second!");
  for (bool mapped : {false, true}) {
    std::unique_ptr<FileResource> resource;
    if (mapped) {
      resource.reset(new MmapFileResource);
    } else {
      resource.reset(new MemoryResource);
    }
    ASSERT_TRUE(resource->Get(first.path(), FileResource::kRead,
                              FileResource::kNoHint));
    // Moving off 0 before the second Get shows that replacing the data also resets the position.
    ASSERT_TRUE(resource->Seek(FileResource::kBegin, 2));
    LogCapture log;
    ASSERT_TRUE(resource->Get(second.path(), FileResource::kRead,
                              FileResource::kNoHint));
    std::string text;
    // All seven bytes of the second file are read from position 0, and the name follows the new
    // path.
    EXPECT_EQ(resource->ReadToString(&text, -1), 7);
    EXPECT_EQ(text, "second!");
    EXPECT_EQ(resource->filename(), second.path());
  }
}

TEST(MmapFileResourceTest, OpenFailures) {
  TempFile file("abc");
  MmapFileResource resource;
  LogCapture log;
  // The mapped resource also refuses a write mode without a message.
  EXPECT_FALSE(
      resource.Get(file.path(), FileResource::kWrite, FileResource::kNoHint));
  EXPECT_THAT(log.lines(), IsEmpty());
  const std::string missing = testing::TempDir() + "tavo_missing_file";
  EXPECT_EQ(MmapFileResource::Open(missing, FileResource::kRead), nullptr);
  EXPECT_EQ(MmapFileResource::Open(testing::TempDir(), FileResource::kRead),
            nullptr);
  // The missing file and the directory each log three lines: the mapping notice, the specific
  // failure and the open failure.
  EXPECT_THAT(log.Summary(),
              ElementsAre("2 Mem-mapping " + missing + " ...",
                          "4 Can't find file \"" + missing + "\"",
                          "4 Failed to open \"" + missing + "\" for reading",
                          "2 Mem-mapping " + testing::TempDir() + " ...",
                          "4 Can't mmap file \"" + testing::TempDir() + "\"",
                          "4 Failed to open \"" + testing::TempDir() +
                              "\" for reading"));
}

TEST(MmapFileResourceTest, CloneIsASecondMapping) {
  TempFile file("0123456789");
  std::unique_ptr<FileResource> resource(
      MmapFileResource::Open(file.path(), FileResource::kRead));
  ASSERT_NE(resource, nullptr);
  ASSERT_TRUE(resource->Seek(FileResource::kBegin, 4));
  // A clone of a mapped file is a second mapping of the same path, starting at 0 whatever the
  // original's position.
  std::unique_ptr<FileResource> clone(resource->Clone());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->Tell(), 0);
  EXPECT_EQ(clone->filename(), file.path());
  // The original is destroyed first, yet the clone still reads the first byte, so it does not
  // depend on the original's mapping.
  resource.reset();
  EXPECT_EQ(clone->get_char(), '0');
}

// The same file through each resource: the same bytes, lines and tokens.
TEST(AllResourcesTest, SameTokensLinesAndBytes) {
  // The text mixes a CRLF line, a quoted string with a tab, blank and whitespace-only lines, and a
  // 5000-byte line. It also holds non-ASCII and control bytes and ends with a 9000-byte run that
  // has no final newline.
  std::string text = "# header\r\n  key  \"value with\ttab\" ;\n\n\t\n";
  text += std::string(5000, 'L') + "\n";
  text +=
      "\xc3\xa9t\xc3\xa9 \x01 ctrl\x7f"
      "end";
  text += std::string(9000, 'w');  // No final newline.
  TempFile file(text);

  // Four readers of the same bytes: stdio, a mapping, a block loaded by Get, and a block over the
  // caller's string.
  std::unique_ptr<FileResource> stdio(
      SimpleFileResource::Open(file.path(), FileResource::kRead));
  std::unique_ptr<FileResource> mapped(
      MmapFileResource::Open(file.path(), FileResource::kRead));
  std::unique_ptr<MemoryResource> memory(new MemoryResource);
  ASSERT_TRUE(
      memory->Get(file.path(), FileResource::kRead, FileResource::kNoHint));
  std::unique_ptr<FileResource> block(
      new MemoryResource(text.data(), text.size()));

  const std::vector<FileResource*> resources = {stdio.get(), mapped.get(),
                                                memory.get(), block.get()};
  std::vector<std::string> reference_lines, reference_tokens;
  // The stdio resource comes first and sets the reference lines and tokens for the others.
  for (FileResource* resource : resources) {
    ASSERT_NE(resource, nullptr);
    std::string bytes;
    // Reading everything must give back the exact bytes, as many as the text holds.
    EXPECT_EQ(resource->ReadToString(&bytes, -1),
              static_cast<int64_t>(text.size()));
    EXPECT_EQ(bytes, text) << resource->filename();

    resource->rewind();
    std::vector<std::string> lines;
    while (true) {
      std::string line = file_utils::getline(resource);
      // An empty line alone is not the end; only an empty line at eof ends the loop, so the blank
      // lines in the middle are kept.
      if (line.empty() && resource->eof()) break;
      lines.push_back(line);
    }
    resource->rewind();
    std::vector<std::string> tokens;
    // GetToken returns an empty token at the end, which ends the loop.
    for (std::string token = file_utils::GetToken(resource); !token.empty();
         token = file_utils::GetToken(resource)) {
      tokens.push_back(token);
    }
    if (resource == stdio.get()) {
      reference_lines = lines;
      reference_tokens = tokens;
      EXPECT_EQ(lines.size(), 6u);
      EXPECT_EQ(tokens.size(), 12u);  // The last one is cut at 8192.
    } else {
      EXPECT_EQ(lines, reference_lines) << resource->filename();
      EXPECT_EQ(tokens, reference_tokens) << resource->filename();
    }
    // Memory-backed resources serve the bytes in place.
    if (resource->is_memory_mapped()) {
      resource->rewind();
      const uint8_t* start = resource->BufferPtr();
      ASSERT_TRUE(resource->Seek(FileResource::kCurrent, 100));
      EXPECT_EQ(resource->BufferPtr(), start + 100);
      EXPECT_EQ(memcmp(start, text.data(), text.size()), 0);
    }
  }
  // The block, left 100 bytes in by the check above, still points into the caller's string, so it
  // served the text in place.
  EXPECT_EQ(block->BufferPtr() - 100,
            reinterpret_cast<const uint8_t*>(text.data()));
}

}  // namespace
}  // namespace tavo
}  // namespace speech
