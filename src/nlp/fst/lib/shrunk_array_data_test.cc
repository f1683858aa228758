// One compressed sequence of the shrunk-array store and its file record.

#include "nlp/fst/lib/shrunk_array_data.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "codec/shrunk_array.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst_header.h"
#include "nlp/fst/lib/fst_options.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"

namespace nlp_fst {
namespace internal {
namespace {

using ::speech::tavo::TempFile;
using ::testing::HasSubstr;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// The bytes of value as held in memory, for comparing with fields of a written record.
template <typename T>
std::string Raw(T value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Read looks at the header only for its flags, here kHeaderAligned or nothing.
FstHeader HeaderWithFlags(int32_t flags) {
  FstHeader hdr;
  hdr.SetFlags(flags);
  return hdr;
}

// Values whose encoding takes several words.
std::vector<uint32_t> SomeValues() {
  std::vector<uint32_t> values;
  // 300 values from 0 to 999, enough that the encoding fills several words, as the aligned test
  // asserts.
  for (uint32_t i = 0; i < 300; ++i) values.push_back((i * 7919) % 1000);
  return values;
}

// The record of `data` written after `prefix` bytes.
std::string WriteRecord(const ShrunkArrayData& data, size_t prefix,
                        bool align) {
  std::ostringstream strm;
  // Prefix bytes start the record off a multiple of 16, so the alignment padding is exercised; the
  // last option is align.
  strm << std::string(prefix, 'x');
  EXPECT_TRUE(
      data.Write(strm, FstWriteOptions("test", true, true, true, align)));
  return strm.str();
}

// Reads one record that starts after `prefix` bytes of `bytes`.
bool ReadRecord(const std::string& bytes, size_t prefix, bool aligned,
                ShrunkArrayData* data) {
  std::istringstream strm(bytes);
  // Reading starts just past the prefix; "test" is the source that error messages name.
  strm.seekg(static_cast<std::streamoff>(prefix));
  return data->Read(strm, FstReadOptions("test"),
                    HeaderWithFlags(aligned ? kHeaderAligned : 0));
}

// Writes at offset 5, reads back from the same offset, and decodes all 300 values from the read
// words.
TEST(ShrunkArrayDataTest, AlignedRecordLayout) {
  const std::vector<uint32_t> values = SomeValues();
  ShrunkArrayData data;
  data.Encode(values.data(), static_cast<uint32_t>(values.size()));
  ASSERT_GT(data.num_words(), 1u);
  const std::string bytes = WriteRecord(data, 5, true);
  // 11 zero bytes up to 16, the size, 8 zero bytes, the header words at 32
  // and the words from 48.
  const size_t nbytes = 8 * data.num_words();
  ASSERT_EQ(bytes.size(), 48 + nbytes);
  EXPECT_EQ(bytes.substr(5, 11), std::string(11, '\0'));
  EXPECT_EQ(bytes.substr(16, 8), Raw<int64_t>(static_cast<int64_t>(nbytes)));
  EXPECT_EQ(bytes.substr(24, 8), std::string(8, '\0'));
  EXPECT_EQ(bytes.substr(32, 8), Raw(data.header()[0]));
  EXPECT_EQ(bytes.substr(40, 8), Raw(data.header()[1]));
  EXPECT_EQ(bytes.substr(48),
            std::string(reinterpret_cast<const char*>(data.words()), nbytes));

  ShrunkArrayData read;
  ASSERT_TRUE(ReadRecord(bytes, 5, true, &read));
  EXPECT_EQ(read.num_words(), data.num_words());
  EXPECT_EQ(read.header()[0], data.header()[0]);
  EXPECT_EQ(read.header()[1], data.header()[1]);
  ASSERT_TRUE(read.CanDecode(static_cast<uint32_t>(values.size())));
  // The reader decodes through the read object's words and header, so a wrong word count or header
  // shows as a wrong value.
  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  reader->Bind(read.words(), read.header());
  for (uint32_t i = 0; i < values.size(); ++i) {
    ASSERT_EQ(reader->Get(i), values[i]) << i;
  }
}

// Without alignment the size and both header words follow the prefix directly: 5 + 8 + 16 bytes
// before the words.
TEST(ShrunkArrayDataTest, PackedRecordLayout) {
  const std::vector<uint32_t> values = SomeValues();
  ShrunkArrayData data;
  data.Encode(values.data(), static_cast<uint32_t>(values.size()));
  const std::string bytes = WriteRecord(data, 5, false);
  const size_t nbytes = 8 * data.num_words();
  ASSERT_EQ(bytes.size(), 5 + 24 + nbytes);
  EXPECT_EQ(bytes.substr(5, 8), Raw<int64_t>(static_cast<int64_t>(nbytes)));
  EXPECT_EQ(bytes.substr(13, 8), Raw(data.header()[0]));
  EXPECT_EQ(bytes.substr(21, 8), Raw(data.header()[1]));

  ShrunkArrayData read;
  ASSERT_TRUE(ReadRecord(bytes, 5, false, &read));
  EXPECT_EQ(read.num_words(), data.num_words());
  EXPECT_TRUE(read.CanDecode(static_cast<uint32_t>(values.size())));
}

// With no values Encode makes no words, so the record is only the 8-byte size 0 and the two header
// words.
TEST(ShrunkArrayDataTest, EmptyArrayIsASizeAndTwoHeaderWords) {
  ShrunkArrayData data;
  data.Encode(static_cast<const uint8_t*>(nullptr), 0);
  EXPECT_EQ(data.num_words(), 0u);
  const std::string bytes = WriteRecord(data, 0, false);
  EXPECT_EQ(bytes,
            Raw<int64_t>(0) + Raw(data.header()[0]) + Raw(data.header()[1]));
  ShrunkArrayData read;
  ASSERT_TRUE(ReadRecord(bytes, 0, false, &read));
  EXPECT_EQ(read.num_words(), 0u);
  // Zero values need no words.
  EXPECT_TRUE(read.CanDecode(0));
}

// A size of 12 with 12 bytes present reads fine but counts one word; the trailing 4 bytes are
// never used.
TEST(ShrunkArrayDataTest, OnlyWholeWordsAreCounted) {
  const std::string bytes = Raw<int64_t>(12) + Raw<uint64_t>(0) +
                            Raw<uint64_t>(0) + std::string(12, '\x01');
  ShrunkArrayData read;
  ASSERT_TRUE(ReadRecord(bytes, 0, false, &read));
  EXPECT_EQ(read.num_words(), 1u);
}

// Streams that end inside a record, and damaged sizes: one message each.
TEST(ShrunkArrayDataTest, DamagedRecordsFailWithTheirMessages) {
  const std::vector<uint32_t> values = SomeValues();
  ShrunkArrayData data;
  data.Encode(values.data(), static_cast<uint32_t>(values.size()));
  const std::string packed = WriteRecord(data, 0, false);
  const std::string aligned = WriteRecord(data, 0, true);
  struct Case {
    const char* name;
    std::string bytes;
    bool aligned;
    const char* message;
  };
  // Five bytes stop inside the size; 12 bytes stop in the header words, whose reads fail the
  // stream. The aligned record at offset 0 has its size at 0, zero bytes at 8 and header words at
  // 16, so 20 bytes end in the header words and the failed stream shows at the next alignment. A
  // size of -8 or of 2^40 bytes is refused after the header words are read.
  const Case cases[] = {
      {"inside the size", packed.substr(0, 5), false,
       "Read: Failed to read size of region: test"},
      {"inside the header words", packed.substr(0, 12), false,
       "Read: Read failed: test"},
      {"inside the words", packed.substr(0, packed.size() - 3), false,
       "Read: Read failed: test"},
      {"aligned, inside the header words", aligned.substr(0, 20), true,
       "Read: Alignment failed: test"},
      {"aligned, inside the words", aligned.substr(0, aligned.size() - 1), true,
       "Read: Read failed: test"},
      {"negative size", Raw<int64_t>(-8) + packed.substr(8), false,
       "Read: Read failed: test"},
      {"size beyond the stream",
       Raw<int64_t>(int64_t{1} << 40) + packed.substr(8), false,
       "Read: Read failed: test"},
  };
  // Each case reads into a fresh object, and the log must hold that case's message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShrunkArrayData read;
    CaptureStderr();
    EXPECT_FALSE(ReadRecord(c.bytes, 0, c.aligned, &read));
    EXPECT_THAT(GetCapturedStderr(), HasSubstr(c.message));
  }
}

// A header that promises more values than the words can hold is caught
// before anything decodes it.
TEST(ShrunkArrayDataTest, CanDecodeRefusesCountsBeyondTheWords) {
  const std::vector<uint32_t> values = SomeValues();
  ShrunkArrayData data;
  data.Encode(values.data(), static_cast<uint32_t>(values.size()));
  std::string bytes = WriteRecord(data, 0, false);
  // Keep the header, drop all words but one.
  bytes = Raw<int64_t>(8) + bytes.substr(8, 16) + bytes.substr(24, 8);
  ShrunkArrayData read;
  ASSERT_TRUE(ReadRecord(bytes, 0, false, &read));
  CaptureStderr();
  // The codec logs why it refuses.
  EXPECT_FALSE(read.CanDecode(static_cast<uint32_t>(values.size())));
  EXPECT_THAT(GetCapturedStderr(), HasSubstr("ERROR: ShrunkArray"));
}

// In read mode "map", words that start on a multiple of 16 are used in place
// from the file; others are read instead, with the same result.
TEST(ShrunkArrayDataTest, MapModeMapsAlignedWordsAndReadsOthers) {
  const std::vector<uint32_t> values = SomeValues();
  ShrunkArrayData data;
  data.Encode(values.data(), static_cast<uint32_t>(values.size()));
  // Restores the mode however the test ends.
  struct MapMode {
    // The read mode is set before any FstReadOptions is built and restored by the destructor, even
    // when an ASSERT returns early.
    MapMode() : old_mode(FLAGS_fst_read_mode) { FLAGS_fst_read_mode = "map"; }
    ~MapMode() { FLAGS_fst_read_mode = old_mode; }
    const std::string old_mode;
  } map_mode;
  // With a 5-byte prefix, aligned words start at 48, a multiple of 16, and are mapped; packed
  // words start at 29, and the log must then say the map could not be honored.
  for (const bool align : {true, false}) {
    SCOPED_TRACE(align);
    // The record goes to a file on disk, so the read can map it.
    const TempFile file(WriteRecord(data, 5, align));
    std::ifstream strm(file.path(), std::ios::binary);
    strm.seekg(5);
    ShrunkArrayData read;
    CaptureStderr();
    ASSERT_TRUE(read.Read(strm, FstReadOptions(file.path()),
                          HeaderWithFlags(align ? kHeaderAligned : 0)));
    const std::string log = GetCapturedStderr();
    EXPECT_EQ(log.find("could not be honored") == std::string::npos, align)
        << log;
    ASSERT_TRUE(read.CanDecode(static_cast<uint32_t>(values.size())));
    std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
    reader->Bind(read.words(), read.header());
    // Reads the last value through the mapped or read words.
    EXPECT_EQ(reader->SharedGet(299), values[299]);
  }
}

}  // namespace
}  // namespace internal
}  // namespace nlp_fst
