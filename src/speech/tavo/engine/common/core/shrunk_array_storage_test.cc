/*
 * Tests ShrunkArrayStorage by encoding values with ShrunkArray::Write, saving them through a stdio
 * resource and loading the bytes back through stdio, mmap or memory-block resources. The checks
 * cover the record's byte layout, the file position after a load, whether the words are owned or
 * used in place, and the decoded values. Records built byte by byte with Record, and a LimitedSink
 * that refuses writes past a budget, drive each error path. The logged error texts are compared
 * exactly, and in one test with the source-position prefix that raw messages carry.
 */
#include "speech/tavo/engine/common/core/shrunk_array_storage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codec/shrunk_array.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/mmap_file_resource.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"

namespace speech {
namespace tavo {
namespace {

// Frequent values, singles and rare values: a profiled array with lexicons.
std::vector<uint32_t> SampleValues(uint32_t n) {
  std::vector<uint32_t> values;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t h = i * 2654435761u;
    // Indices whose h is not a multiple of 4 get a small value below 7. Of the rest, those with h
    // a multiple of 16 keep h itself, and the others get a value from 1000 to 1299.
    values.push_back(h % 4 != 0 ? h % 7 : (h % 16 == 0 ? h : 1000 + h % 300));
  }
  return values;
}

void Fill(const std::vector<uint32_t>& values, ShrunkArrayStorage* storage) {
  std::vector<uint64_t> words;
  // Write fills the storage's key directly and puts the words in a local vector; CopyValues then
  // takes an owned copy of that vector.
  ShrunkArray::Write(values.data(), values.size(), 3,
                     storage->mutable_decode_key(), &words);
  storage->CopyValues(words);
}

// Saves `storage` through a stdio resource after `prefix` bytes of other
// data, and returns the file's bytes.
std::string SaveToBytes(const ShrunkArrayStorage& storage,
                        const std::string& prefix = "") {
  TempFile file("");
  std::unique_ptr<SimpleFileResource> out(
      SimpleFileResource::Open(file.path(), FileResource::kWrite));
  // EXPECT rather than ASSERT, because the helper returns a value; on failure it returns the empty
  // string instead.
  EXPECT_NE(out, nullptr);
  if (out == nullptr) return "";
  EXPECT_EQ(out->write(prefix.data(), 1, prefix.size()),
            static_cast<int64_t>(prefix.size()));
  EXPECT_TRUE(storage.Save(out.get()));
  // Destroying the resource closes the file, so everything written has reached the file before
  // Read takes its bytes.
  out.reset();
  return file.Read();
}

void ExpectValues(const ShrunkArrayStorage& storage,
                  const std::vector<uint32_t>& values) {
  // An ASSERT here returns only from this helper; the calling test goes on.
  ASSERT_TRUE(ShrunkArray::Validate(storage.values(), storage.size(),
                                    storage.decode_key(), values.size()));
  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  reader->Bind(storage.values(), storage.decode_key());
  for (uint32_t i = 0; i < values.size(); ++i) {
    ASSERT_EQ(reader->Get(i), values[i]) << i;
    // Both access paths are checked at every index, so the in-place, 4-byte-aligned words are read
    // through each of them.
    ASSERT_EQ(reader->SharedGet(i), values[i]) << i;
  }
}

TEST(ShrunkArrayStorageTest, RecordBytesAreKeyCountAndWords) {
  ShrunkArrayStorage storage;
  const uint64_t words[2] = {0x1122334455667788, 0x99};
  storage.CopyValues(std::vector<uint64_t>(words, words + 2));
  storage.mutable_decode_key()[0] = 0x0102030405060708;
  storage.mutable_decode_key()[1] = 0x8000000000000001;
  const std::string bytes = SaveToBytes(storage);
  // The explicit length is needed because the literal holds zero bytes. The total of 36 is 16
  // bytes of key, 4 of count and 8 for each of the two words.
  const std::string expected(
      "\x08\x07\x06\x05\x04\x03\x02\x01"
      "\x01\x00\x00\x00\x00\x00\x00\x80"
      "\x02\x00\x00\x00"
      "\x88\x77\x66\x55\x44\x33\x22\x11"
      "\x99\x00\x00\x00\x00\x00\x00\x00",
      36);
  EXPECT_EQ(bytes, expected);
}

TEST(ShrunkArrayStorageTest, EmptyArrayIsTwentyBytesAndLoadsWithoutWords) {
  ShrunkArrayStorage storage;
  Fill({}, &storage);
  EXPECT_EQ(storage.size(), 0u);
  const std::string bytes = SaveToBytes(storage);
  EXPECT_EQ(bytes, std::string(20, '\0'));

  TempFile file(bytes);
  // The same 20 bytes load through a copying and a mapped resource alike; with no words, neither
  // path takes a pointer into the file.
  for (bool mapped : {false, true}) {
    std::unique_ptr<FileResource> in(
        mapped ? static_cast<FileResource*>(
                     MmapFileResource::Open(file.path(), FileResource::kRead))
               : SimpleFileResource::Open(file.path(), FileResource::kRead));
    ShrunkArrayStorage loaded;
    LogCapture log;
    ASSERT_TRUE(loaded.Load(in.get()));
    EXPECT_EQ(loaded.size(), 0u);
    EXPECT_EQ(loaded.values(), nullptr);
    EXPECT_EQ(in->Tell(), 20);
    std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
    reader->Bind(loaded.values(), loaded.decode_key());
    EXPECT_EQ(reader->Get(0), 0u);
  }
}

TEST(ShrunkArrayStorageTest, StdioSavedRecordIsUsedInPlaceFromAMapping) {
  const std::vector<uint32_t> values = SampleValues(5000);
  ShrunkArrayStorage storage;
  Fill(values, &storage);
  ASSERT_GT(storage.size(), 0u);
  ASSERT_TRUE(storage.decode_key()[1] >> 63) << "expected a profiled array";
  // The record starts at byte 0, so its words start at byte 20: only 4-byte
  // aligned. A trailer follows the record.
  TempFile file(SaveToBytes(storage) + "tail");

  std::unique_ptr<MmapFileResource> in(
      MmapFileResource::Open(file.path(), FileResource::kRead));
  ASSERT_NE(in, nullptr);
  const uint8_t* start = in->BufferPtr();
  ShrunkArrayStorage loaded;
  ASSERT_TRUE(loaded.Load(in.get()));
  EXPECT_FALSE(loaded.owns_values());
  // The words are not copied: they start right after the 20-byte header inside the mapping.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(loaded.values()), start + 20);
  // The Seek in ReadValues moves the position past the words, so the "tail" trailer is left
  // unread.
  EXPECT_EQ(in->Tell(), 20 + 8 * int64_t{storage.size()});
  EXPECT_EQ(loaded.decode_key()[0], storage.decode_key()[0]);
  EXPECT_EQ(loaded.decode_key()[1], storage.decode_key()[1]);
  ASSERT_EQ(loaded.size(), storage.size());
  // memcmp compares bytes and so does not depend on the words' alignment.
  EXPECT_EQ(std::memcmp(loaded.values(), storage.values(), 8 * storage.size()),
            0);
  ExpectValues(loaded, values);
}

TEST(ShrunkArrayStorageTest, CopyingResourcesGiveOwnedWords) {
  const std::vector<uint32_t> values = SampleValues(777);
  ShrunkArrayStorage storage;
  Fill(values, &storage);
  const std::string bytes = SaveToBytes(storage, "head");
  TempFile file(bytes);
  std::unique_ptr<SimpleFileResource> in(
      SimpleFileResource::Open(file.path(), FileResource::kRead));
  ASSERT_NE(in, nullptr);
  // Skips the 4-byte "head" prefix so the record is read from where Save put it.
  ASSERT_TRUE(in->Seek(FileResource::kBegin, 4));
  ShrunkArrayStorage loaded;
  ASSERT_TRUE(loaded.Load(in.get()));
  EXPECT_TRUE(loaded.owns_values());
  // The record ends the file, so the position lands on the file's size.
  EXPECT_EQ(in->Tell(), static_cast<int64_t>(bytes.size()));
  ExpectValues(loaded, values);

  // A memory block is used in place, like a mapping.
  MemoryFileResourceImpl<SimpleFileResource> block(bytes.data(), bytes.size());
  ASSERT_TRUE(block.Seek(FileResource::kBegin, 4));
  ShrunkArrayStorage in_place;
  ASSERT_TRUE(in_place.Load(&block));
  EXPECT_FALSE(in_place.owns_values());
  // 4 bytes of prefix plus the 20-byte header; `in_place` points into `bytes`, which outlives it
  // here.
  EXPECT_EQ(reinterpret_cast<const char*>(in_place.values()),
            bytes.data() + 24);
  ExpectValues(in_place, values);
}

TEST(ShrunkArrayStorageTest, LoadingAgainReplacesOwnedWords) {
  ShrunkArrayStorage first, second;
  Fill(SampleValues(100), &first);
  Fill({4, 4, 4, 9}, &second);
  // The two records lie back to back, so the second Load starts exactly where the first ended.
  TempFile file(SaveToBytes(first) + SaveToBytes(second));
  std::unique_ptr<SimpleFileResource> in(
      SimpleFileResource::Open(file.path(), FileResource::kRead));
  ShrunkArrayStorage loaded;
  ASSERT_TRUE(loaded.Load(in.get()));
  ASSERT_TRUE(loaded.Load(in.get()));  // the first words must not leak
  ExpectValues(loaded, {4, 4, 4, 9});
}

// Bytes of a record of `words` words with key `h0`, `h1`, cut after `keep`
// bytes (all when negative).
std::string Record(uint64_t h0, uint64_t h1, uint32_t count,
                   const std::vector<uint64_t>& words, int64_t keep = -1) {
  // Fields are copied in host byte order, which matches the record's least-significant-byte-first
  // layout on a little-endian platform.
  std::string bytes(reinterpret_cast<const char*>(&h0), 8);
  bytes.append(reinterpret_cast<const char*>(&h1), 8);
  bytes.append(reinterpret_cast<const char*>(&count), 4);
  bytes.append(reinterpret_cast<const char*>(words.data()), 8 * words.size());
  // Truncating after `keep` bytes lets each case stop inside a chosen field of the record.
  if (keep >= 0) bytes.resize(keep);
  return bytes;
}

TEST(ShrunkArrayStorageTest, DamagedRecordsFailTheLoad) {
  // Plain 5-bit values in two words.
  const uint64_t h0 = 5;
  const std::vector<uint64_t> words = {0x123456789abcdef, 0xfedcba987};
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"empty file", "", "Failed to read decode key!"},
      {"cut inside key word 0", Record(h0, 0, 2, words, 5),
       "Failed to read decode key!"},
      {"cut inside key word 1", Record(h0, 0, 2, words, 15),
       "Failed to read decode key!"},
      {"cut before the size", Record(h0, 0, 2, words, 16),
       "Failed to read size of container"},
      {"cut inside the size", Record(h0, 0, 2, words, 18),
       "Failed to read size of container"},
      {"no words", Record(h0, 0, 2, words, 20), "Failed to read values!"},
      {"cut inside word 0", Record(h0, 0, 2, words, 27),
       "Failed to read values!"},
      {"cut inside word 1", Record(h0, 0, 2, words, 35),
       "Failed to read values!"},
      {"huge word count", Record(h0, 0, 0xffffffff, words),
       "Failed to read values!"},
      {"word count one too many", Record(h0, 0, 3, words),
       "Failed to read values!"},
      {"main width above 64", Record(100, 0, 2, words),
       "Invalid decode key for 2 words!"},
      {"lexicon width above 64", Record(h0, uint64_t{90} << 7, 2, words),
       "Invalid decode key for 2 words!"},
      {"lexicons beyond the words",
       Record(h0 | uint64_t{200} << 13, 0, 2, words),
       "Invalid decode key for 2 words!"},
      {"key needing words with none", Record(uint64_t{8} << 13, 0, 0, {}),
       "Invalid decode key for 0 words!"},
  };
  for (const Case& c : cases) {
    TempFile file(c.bytes);
    for (bool mapped : {false, true}) {
      // Mapping needs at least one byte.
      if (mapped && c.bytes.empty()) continue;  // nothing to map
      SCOPED_TRACE(testing::Message()
                   << c.name << (mapped ? ", mapped" : ", stdio"));
      std::unique_ptr<FileResource> in(
          mapped ? static_cast<FileResource*>(
                       MmapFileResource::Open(file.path(), FileResource::kRead))
                 : SimpleFileResource::Open(file.path(), FileResource::kRead));
      ASSERT_NE(in, nullptr);
      ShrunkArrayStorage loaded;
      testing::internal::CaptureStderr();
      LogCapture log;
      EXPECT_FALSE(loaded.Load(in.get()));
      // Anything written to stderr during the load is captured and dropped, so it stays out of the
      // test output.
      testing::internal::GetCapturedStderr();
      std::vector<std::string> errors;
      for (const LogCapture::Line& line : log.lines()) {
        if (line.level == Error) errors.push_back(line.text);
      }
      ASSERT_FALSE(errors.empty());
      // Only the last error line is compared, since the failing step logs last. The huge count
      // fails the length check in ReadValues before any allocation: 8 * 0xffffffff fits easily in
      // int64_t.
      EXPECT_EQ(errors.back(), c.error);
    }
  }
}

// Accepts writes until its byte budget runs out.
class LimitedSink : public FileResource {
 public:
  explicit LimitedSink(int64_t budget) : budget_(budget) { mode_ = kWrite; }
  FileResource* Clone() const override { return nullptr; }
  int64_t length() override { return written_; }
  bool Get(const std::string&, Mode, Hint) override { return false; }
  bool Seek(FilePointer, int64_t) override { return false; }
  int64_t Tell() const override { return written_; }
  const uint8_t* BufferPtr() const override { return nullptr; }
  bool is_memory_mapped() const override { return false; }
  bool eof() const override { return false; }
  bool flush() override { return true; }
  void rewind() override {}
  int64_t read(void*, int64_t, int64_t) override { return 0; }
  int get_char() override { return -1; }
  int un_get_char(int c) override { return c; }
  char* gets(char*, int64_t) override { return nullptr; }

 protected:
  int64_t WriteImp(const void*, int64_t size, int64_t count) override {
    // Partial writes end at whole items: with budget 15, writing the key (size 8, count 2) gives
    // (15 - 0) / 8 = 1 < 2. With budget 19, the 4-byte count gets (19 - 16) / 4 = 0. With budget
    // 27, the words get (27 - 20) / 8 = 0.
    const int64_t n = std::min(count, (budget_ - written_) / size);
    written_ += n * size;
    return n;
  }

 private:
  const int64_t budget_;
  int64_t written_ = 0;
};

TEST(ShrunkArrayStorageTest, WriteFailuresAreReported) {
  ShrunkArrayStorage storage;
  Fill({1, 2, 3, 1000, 1000}, &storage);
  ASSERT_GT(storage.size(), 0u);
  const struct {
    int64_t budget;
    const char* error;
  } cases[] = {
      {0, "Failed to write key!"},
      {15, "Failed to write key!"},
      {19, "Failed to write size of values container"},
      {27, "Failed to write compressed values"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.budget);
    LimitedSink sink(c.budget);
    LogCapture log;
    EXPECT_FALSE(storage.Save(&sink));
    // Save stops at its first failed write, so each budget yields exactly one message.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, Error);
    EXPECT_EQ(log.lines()[0].text, c.error);
  }
  // 20 header bytes plus 8 per word is exactly enough for the whole record.
  LimitedSink enough(20 + 8 * storage.size());
  EXPECT_TRUE(storage.Save(&enough));
}

// The callback is a plain function with no context argument, so it reaches the test's vector
// through this global.
std::vector<std::string>* raw_lines = nullptr;
void RecordRaw(LogLevel, const char*, const char* message) {
  raw_lines->push_back(message);
}

TEST(ShrunkArrayStorageTest, MessagesCarryTheirSourcePosition) {
  std::vector<std::string> lines;
  raw_lines = &lines;
  // With a callback installed, messages go to it with their source-position prefix instead of
  // through the default output.
  Logger::Instance().SetCallback(&RecordRaw);
  // Cuts at 4 bytes (inside the key), 18 (inside the count) and 30 (before the 36 bytes the two
  // words need) reach the three read failures in turn.
  for (int64_t keep : {int64_t{4}, int64_t{18}, int64_t{30}}) {
    TempFile cut(Record(5, 0, 2, {1, 2}, keep));
    std::unique_ptr<SimpleFileResource> in(
        SimpleFileResource::Open(cut.path(), FileResource::kRead));
    ShrunkArrayStorage loaded;
    EXPECT_FALSE(loaded.Load(in.get()));
  }
  ShrunkArrayStorage storage;
  Fill({7, 300}, &storage);
  // Budgets of 0, 16 and 20 stop Save at the key, the count and the words respectively.
  for (int64_t budget : {0, 16, 20}) {
    LimitedSink sink(budget);
    EXPECT_FALSE(storage.Save(&sink));
  }
  // The callback and the global are reset before comparing, so later logging does not write
  // through a pointer to the dead `lines`.
  Logger::Instance().SetCallback(nullptr);
  raw_lines = nullptr;
  EXPECT_EQ(lines,
            std::vector<std::string>({
                "[shrunk_array_storage.cc:42] Failed to read decode key!",
                "[shrunk_array_storage.cc:48] Failed to read size of "
                "container",
                "[shrunk_array_storage.cc:56] Failed to read values!",
                "[shrunk_array_storage.cc:23] Failed to write key!",
                "[shrunk_array_storage.cc:27] Failed to write size of "
                "values container",
                "[shrunk_array_storage.cc:32] Failed to write "
                "compressed values",
            }));
}

}  // namespace
}  // namespace tavo
}  // namespace speech
