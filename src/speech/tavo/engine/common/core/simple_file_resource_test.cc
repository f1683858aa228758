/*
 * Tests the stdio-backed resource against real temporary files: opening, refusing directories, the
 * neutral results of an unopened object, writing and cloning, the order of write checks, cursor
 * moves, ReadToString and the factory. LogCapture gathers each logged line as a summary string, so
 * expected logs are compared exactly and in order.
 */
#include "speech/tavo/engine/common/core/simple_file_resource.h"

#include <memory>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"

namespace speech {
namespace tavo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records only a nonfatal failure and still returns the empty pointer when Open fails, so a test
// that must dereference the result needs its own check.
std::unique_ptr<SimpleFileResource> OpenOrDie(const std::string& path,
                                              FileResource::Mode mode) {
  std::unique_ptr<SimpleFileResource> resource(
      SimpleFileResource::Open(path, mode));
  EXPECT_NE(resource, nullptr) << path;
  return resource;
}

// Each failed Open yields two lines: Get's fopen message comes before Open's message naming the
// mode.
TEST(SimpleFileResourceTest, OpenOfMissingPathLogsTwice) {
  const std::string path = testing::TempDir() + "tavo_no_such_file";
  LogCapture log;
  EXPECT_EQ(SimpleFileResource::Open(path, FileResource::kRead), nullptr);
  // A path under a missing directory fails for writing too, since "wb" does not create
  // directories.
  EXPECT_EQ(SimpleFileResource::Open(testing::TempDir() + "no/dir/x",
                                     FileResource::kWrite),
            nullptr);
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Failed to fopen path \"" + path + "\"",
                          "4 Failed to open \"" + path + "\" for reading",
                          "4 Failed to fopen path \"" + testing::TempDir() +
                              "no/dir/x\"",
                          "4 Failed to open \"" + testing::TempDir() +
                              "no/dir/x\" for writing"));
}

TEST(SimpleFileResourceTest, DirectoryIsNotAFile) {
  LogCapture log;
  SimpleFileResource resource;
  // The directory itself opens for reading, so only the fstat check makes this fail. The name
  // stays empty because it is stored only on success, and only Get's line is logged.
  EXPECT_FALSE(resource.Get(testing::TempDir(), FileResource::kRead,
                            FileResource::kNoHint));
  EXPECT_EQ(resource.filename(), "");
  EXPECT_THAT(log.Summary(), ElementsAre("4 Failed to fopen path \"" +
                                         testing::TempDir() + "\""));
}

// Every call must return its neutral value on a null stream; rewind only has to return.
TEST(SimpleFileResourceTest, UnopenedResourceIsSafe) {
  SimpleFileResource resource;
  char buffer[8];
  EXPECT_EQ(resource.length(), 0);
  EXPECT_TRUE(resource.eof());
  EXPECT_FALSE(resource.Seek(FileResource::kBegin, 0));
  EXPECT_EQ(resource.read(buffer, 1, 8), 0);
  EXPECT_EQ(resource.get_char(), -1);
  EXPECT_EQ(resource.gets(buffer, 8), nullptr);
  EXPECT_FALSE(resource.flush());
  resource.rewind();
}

TEST(SimpleFileResourceTest, WriteThenCloneReadsFlushedBytes) {
  TempFile file("old contents that get truncated");
  auto writer = OpenOrDie(file.path(), FileResource::kWrite);
  ASSERT_NE(writer, nullptr);
  // 17 bytes: two blanks, the 11-byte tag, a blank, "12" and a newline.
  EXPECT_EQ(writer->fprintf("  <NUM_UNITS> %d\n", 12), 17);
  EXPECT_EQ(writer->write("xyz", 1, 3), 3);
  // The clone reopens the path as a separate stream, so the bytes must be flushed before it can
  // see them.
  EXPECT_TRUE(writer->flush());
  std::unique_ptr<FileResource> reader(writer->Clone());
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->Tell(), 0);
  std::string text;
  // 17 printed bytes plus 3 written give 20; -1 reads the whole file.
  EXPECT_EQ(reader->ReadToString(&text, -1), 20);
  EXPECT_EQ(text, "  <NUM_UNITS> 12\nxyz");
  // The clone is open for reading only.
  LogCapture log;
  EXPECT_EQ(reader->write("a", 1, 1), 0);
  EXPECT_THAT(
      log.Summary(),
      ElementsAre("4 Attempt to write to a read only resource " + file.path()));
}

// The base write() decides the log. The read-only check comes before the null-pointer check, and a
// zero size or count returns 0 without logging.
TEST(FileResourceWriteTest, ChecksInOrder) {
  TempFile file("");
  auto writer = OpenOrDie(file.path(), FileResource::kWrite);
  auto reader = OpenOrDie(file.path(), FileResource::kRead);
  // The memory resource names itself "buffer" in the read-only message.
  MemoryFileResourceImpl<SimpleFileResource> memory("abc", 3);
  const struct {
    const char* name;
    FileResource* resource;
    const void* ptr;
    int64_t size, count, written;
    std::vector<std::string> log;
  } cases[] = {
      {"read only, null pointer",
       reader.get(),
       nullptr,
       1,
       1,
       0,
       {"4 Attempt to write to a read only resource " + file.path()}},
      {"memory resource",
       &memory,
       "a",
       1,
       1,
       0,
       {"4 Attempt to write to a read only resource buffer"}},
      {"null pointer",
       writer.get(),
       nullptr,
       1,
       1,
       0,
       {"4 Data pointer is NULL on write to \"" + file.path() + "\""}},
      {"zero count", writer.get(), "a", 1, 0, 0, {}},
      {"zero size", writer.get(), "a", 0, 1, 0, {}},
      {"two elements", writer.get(), "abcd", 2, 2, 2, {}},
  };
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_EQ(c.resource->write(c.ptr, c.size, c.count), c.written) << c.name;
    EXPECT_EQ(log.Summary(), c.log) << c.name;
  }
  writer->flush();
  // Only the last case wrote anything: 2 elements of 2 bytes from "abcd".
  EXPECT_EQ(file.Read(), "abcd");
}

TEST(SimpleFileResourceTest, CursorOperations) {
  TempFile file("0123456789");
  auto resource = OpenOrDie(file.path(), FileResource::kRead);
  char buffer[16];
  ASSERT_EQ(resource->read(buffer, 1, 4), 4);
  // length() seeks to the end and back, so Tell is still 4 afterwards.
  EXPECT_EQ(resource->length(), 10);
  EXPECT_EQ(resource->Tell(), 4);
  // 3 is none of the three origins, so Seek fails and the cursor stays put.
  EXPECT_FALSE(resource->Seek(static_cast<FileResource::FilePointer>(3), 1));
  EXPECT_EQ(resource->Tell(), 4);
  EXPECT_TRUE(resource->Seek(FileResource::kEnd, -1));
  EXPECT_EQ(resource->get_char(), '9');
  // Reading the last byte does not set end-of-file; only the failed read after it does, and rewind
  // clears the flag.
  EXPECT_FALSE(resource->eof());
  EXPECT_EQ(resource->get_char(), -1);
  EXPECT_TRUE(resource->eof());
  resource->rewind();
  EXPECT_FALSE(resource->eof());
  EXPECT_EQ(resource->get_char(), '0');
  // The pushed-back 'x' replaces '0' for the next read, while the bytes in the file stay as they
  // were.
  EXPECT_EQ(resource->un_get_char('x'), 'x');
  EXPECT_EQ(resource->get_char(), 'x');
  // Size 1 leaves no room for a character, so null comes back. Size 4 then reads the three bytes
  // "123" plus the terminator.
  EXPECT_EQ(resource->gets(buffer, 1), nullptr);
  EXPECT_EQ(resource->gets(buffer, 4), buffer);
  EXPECT_STREQ(buffer, "123");
  // After "123" the cursor is at 4, so this moves it to 6.
  EXPECT_TRUE(resource->Seek(FileResource::kCurrent, 2));
  EXPECT_EQ(resource->read(buffer, 2, 4), 2);  // 4 bytes left: 2 elements.
  EXPECT_EQ(resource->BufferPtr(), nullptr);
  EXPECT_FALSE(resource->is_memory_mapped());
}

// Both the stdio and memory resources must start at byte 0 even with the cursor at 50. The bytes
// include a NUL at index 0, so binary data must come through intact.
TEST(ReadToStringTest, ReadsFromTheFirstByte) {
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes.push_back(static_cast<char>(i));
  TempFile file(bytes);
  auto stdio = OpenOrDie(file.path(), FileResource::kRead);
  MemoryFileResourceImpl<SimpleFileResource> memory(bytes.data(), 100);
  for (FileResource* resource : {static_cast<FileResource*>(stdio.get()),
                                 static_cast<FileResource*>(&memory)}) {
    std::string out = "junk";
    ASSERT_TRUE(resource->Seek(FileResource::kBegin, 50));
    EXPECT_EQ(resource->ReadToString(&out, 10), 10);
    EXPECT_EQ(out, bytes.substr(0, 10));
    EXPECT_EQ(resource->ReadToString(&out, -1), 100);
    EXPECT_EQ(out, bytes);
    // A count of 0 still replaces the old contents with an empty string.
    EXPECT_EQ(resource->ReadToString(&out, 0), 0);
    EXPECT_THAT(out, IsEmpty());
    EXPECT_EQ(resource->ReadToString(nullptr, 10), -1);
  }
}

// Manufacture, called through the base reference, gives an unopened resource with an empty name.
TEST(FileResourceFactoryTest, ManufacturesUnopenedResources) {
  FileResourceFactory<SimpleFileResource> factory;
  const FileResourceFactoryBase& base = factory;
  std::unique_ptr<FileResource> resource(base.Manufacture());
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(resource->filename(), "");
  EXPECT_FALSE(resource->is_memory_mapped());
}

}  // namespace
}  // namespace tavo
}  // namespace speech
