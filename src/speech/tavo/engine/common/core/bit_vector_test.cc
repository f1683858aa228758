/*
 * Tests BitVector's record layout, resizing, copying, fatal range check, and loading from three
 * kinds of FileResource. Saved turns a vector into its saved bytes, Bits and FromBits convert
 * between a vector and a '0'/'1' string, and Le32 builds expected records from 32-bit words. The
 * load tests run once per Source. The stdio source goes through Load, and the mapped and memory
 * sources go through LoadMemoryMapped.
 */
#include "speech/tavo/engine/common/core/bit_vector.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/container_test_util.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"

namespace speech {
namespace tavo {
namespace {

using container_test::Le32;
using container_test::OpenAs;
using container_test::SavedBytes;
using container_test::Source;
using MemoryResource = MemoryFileResourceImpl<SimpleFileResource>;

std::string Saved(const BitVector& vector) {
  return SavedBytes([&](FileResource* out) { return vector.Save(out); });
}

// The bits below the size, as '0' and '1'.
std::string Bits(const BitVector& vector) {
  // Only bits below the size are shown, so stale bits in the last word never appear.
  std::string bits;
  for (uint32_t i = 0; i < vector.size(); ++i) {
    bits += vector.get(i) ? '1' : '0';
  }
  return bits;
}

BitVector FromBits(const std::string& bits) {
  // Sized to the string, so FromBits("") gives a vector with no words.
  BitVector vector(bits.size(), false);
  for (size_t i = 0; i < bits.size(); ++i) {
    if (bits[i] == '1') vector.set(i);
  }
  return vector;
}

TEST(BitVectorTest, RecordOfSizedVectors) {
  EXPECT_EQ(Saved(BitVector()), Le32({0, 0}));
  // Zero bits give no words at all, unlike resize(0, ...), which keeps one word.
  EXPECT_EQ(Saved(BitVector(0, true)), Le32({0, 0}));
  EXPECT_EQ(Saved(BitVector(31, false)), Le32({1, 31, 0}));
  // 32 bits take two words under the n / 32 + 1 rule.
  EXPECT_EQ(Saved(BitVector(32, false)), Le32({2, 32, 0, 0}));
  // A true fill sets whole words, including bits 33 to 63, which lie beyond the size.
  EXPECT_EQ(Saved(BitVector(33, true)), Le32({2, 33, 0xFFFFFFFF, 0xFFFFFFFF}));

  BitVector vector(70, false);
  vector.set(0);
  vector.set(33);
  vector.assign(69, true);
  vector.assign(68, true);
  vector.assign(68, false);
  // Bit 0 is 0x1 in word 0, bit 33 is 0x2 in word 1, and bit 69 is 0x20 in word 2. Bit 68 was set
  // and then cleared.
  EXPECT_EQ(Saved(vector), Le32({3, 70, 0x1, 0x2, 0x20}));
  EXPECT_TRUE(vector.get(33));
  EXPECT_FALSE(vector.get(34));
}

TEST(BitVectorTest, Resize) {
  struct Case {
    const char* name;
    std::string initial;  // Bits before, or "grow" steps below.
    uint32_t new_size;
    bool value;
    std::string expected;
  };
  const std::string zeros32(32, '0');
  const std::string ones40(40, '1');
  // In "32 to 40" the old size fills word 0 exactly, so the growth starts at bit 0 of word 1. In
  // "grow with false", bits 3 to 34 span both words.
  const Case cases[] = {
      {"32 to 40 with true", zeros32, 40, true, zeros32 + "11111111"},
      {"10 to 40 with true keeps the old bits", "1010000011", 40, true,
       "1010000011" + std::string(30, '1')},
      {"grow within a word", "01", 5, true, "01111"},
      {"grow with false", "111", 35, false, "111" + std::string(32, '0')},
      {"shrink keeps the first bits", ones40, 3, false, "111"},
  };
  for (const Case& c : cases) {
    BitVector vector = FromBits(c.initial);
    vector.resize(c.new_size, c.value);
    EXPECT_EQ(Bits(vector), c.expected) << c.name;
  }
}

TEST(BitVectorTest, ResizeWordCounts) {
  BitVector empty;
  empty.resize(0, true);
  EXPECT_EQ(empty.size(), 0u);
  // An empty vector resized to 0 gets one new word filled with the value, while its size stays 0.
  EXPECT_EQ(Saved(empty), Le32({1, 0, 0xFFFFFFFF}));

  BitVector vector(10, false);
  vector.resize(64, false);
  // Growing to 64 bits takes 64 / 32 + 1 = 3 words, all zero.
  EXPECT_EQ(Saved(vector), Le32({3, 64, 0, 0, 0}));
}

TEST(BitVectorTest, GrowingAfterAShrinkClearsStaleBits) {
  BitVector vector(40, true);
  vector.resize(10, false);
  vector.resize(40, false);
  // The shrink keeps word 0 all ones, so growing back must clear bits 10 to 31 of it; otherwise
  // they would read as 1.
  EXPECT_EQ(Bits(vector), std::string(10, '1') + std::string(30, '0'));
}

// The death test matches what the dying process writes to stderr, so the fatal message is routed
// there.
void LogToStderr(LogLevel, const char*, const char* message) {
  fprintf(stderr, "%s\n", message);
}

TEST(BitVectorDeathTest, SetOutOfRangeIsFatal) {
  BitVector vector(40, false);
  EXPECT_DEATH(
      {
        Logger::Instance().SetCallback(&LogToStderr);
        vector.set(40);
      },
      "Out of range in bitvector set \\( 40 >= 40 \\)");
}

TEST(BitVectorTest, CopiesAreDeep) {
  BitVector original = FromBits("0110");
  BitVector copy(original);
  BitVector assigned;
  assigned = original;
  original.set(0);
  // Setting bit 0 of the original leaves both copies unchanged, so they share no words.
  EXPECT_EQ(Bits(copy), "0110");
  EXPECT_EQ(Bits(assigned), "0110");
  // Self-assignment must keep the words rather than free them.
  assigned = assigned;
  EXPECT_EQ(Bits(assigned), "0110");
}

class BitVectorLoadTest : public ::testing::TestWithParam<Source> {};

INSTANTIATE_TEST_SUITE_P(Sources, BitVectorLoadTest,
                         ::testing::Values(Source::kStdio, Source::kMmap,
                                           Source::kMemory),
                         [](const ::testing::TestParamInfo<Source>& info) {
                           return container_test::SourceName(info.param);
                         });

TEST_P(BitVectorLoadTest, RoundTrip) {
  BitVector vector = FromBits("1001110000000000000000000000000001");
  // Two records back to back, then a trailing word.
  TempFile file(Saved(vector) + Saved(BitVector()) + Le32({77}));
  std::unique_ptr<FileResource> in = OpenAs(GetParam(), file);
  ASSERT_NE(in, nullptr);
  const bool mapped = GetParam() != Source::kStdio;

  BitVector loaded;
  // Starting with 5 bits shows that loading the empty record replaces the old contents.
  BitVector empty(5, true);
  if (mapped) {
    ASSERT_TRUE(loaded.LoadMemoryMapped(in.get()));
    EXPECT_FALSE(loaded.owns_words());
    // After the first record the position is 16, even though the mapped words were only pointed
    // at.
    EXPECT_EQ(in->Tell(), 8 + 4 * 2);
    ASSERT_TRUE(empty.LoadMemoryMapped(in.get()));
  } else {
    ASSERT_TRUE(loaded.Load(in.get()));
    EXPECT_TRUE(loaded.owns_words());
    ASSERT_TRUE(empty.Load(in.get()));
  }
  EXPECT_EQ(Bits(loaded), Bits(vector));
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_EQ(in->Tell(), 8 + 4 * 2 + 8);

  // An owning copy outlives the resource.
  BitVector copy;
  copy = loaded;
  EXPECT_TRUE(copy.owns_words());
  // Closing the resource leaves the owning copy readable; the mapped vector `loaded` must not be
  // used after this.
  in.reset();
  EXPECT_EQ(Bits(copy), Bits(vector));
}

TEST(BitVectorMappedTest, WordsStayInPlaceAndUnchanged) {
  const std::string bytes = Le32({2, 40, 0x5, 0x80});
  // A uint32_t block keeps the record 4-byte aligned, so the words can be used in place.
  std::vector<uint32_t> block(bytes.size() / 4);
  memcpy(block.data(), bytes.data(), bytes.size());
  MemoryResource in(block.data(), bytes.size());

  BitVector vector;
  ASSERT_TRUE(vector.LoadMemoryMapped(&in));
  EXPECT_EQ(in.Tell(), 16);
  // Word 0 is 0x5, which sets bits 0 and 2. Word 1 is 0x80, which sets bit 39, the last of 40.
  EXPECT_EQ(Bits(vector),
            "10100000000000000000000000000000"
            "00000001");
  // 0x2 sets bit 1 only, so the vector now reads bit 1 set and bit 0 clear.
  block[2] = 0x2;  // The vector reads the resource's bytes.
  EXPECT_TRUE(vector.get(1));

  // Changing a mapped vector works on a copy of its words.
  vector.set(3);
  vector.resize(41, true);
  EXPECT_TRUE(vector.owns_words());
  EXPECT_EQ(block[2], 0x2u);
  EXPECT_EQ(block[3], 0x80u);
  EXPECT_EQ(Bits(vector),
            "01010000000000000000000000000000"
            "000000011");
}

TEST(BitVectorMappedTest, StdioResourceIsRefusedAfterTheCounts) {
  TempFile file(Le32({1, 3, 0x7}));
  std::unique_ptr<FileResource> in = OpenAs(Source::kStdio, file);
  ASSERT_NE(in, nullptr);
  BitVector vector;
  EXPECT_FALSE(vector.LoadMemoryMapped(in.get()));
  // The counts were read before the refusal, so the position is 8.
  EXPECT_EQ(in->Tell(), 8);
}

TEST_P(BitVectorLoadTest, BadRecordsFail) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;  // The message logged last; empty when not checked.
  };
  const Case cases[] = {
      {"no counts", "", ""},
      {"half a count", Le32({2}).substr(0, 3), ""},
      {"no bit count", Le32({2}), ""},
      {"words cut short", Le32({2, 40, 0x5}),
       "4 Truncated bit vector: 8 bytes of words, 4 left"},
      {"word count far beyond the data", Le32({0x40000000, 40, 0x5}),
       "4 Truncated bit vector: 4294967296 bytes of words, 4 left"},
      {"more bits than words", Le32({1, 33, 0x5}),
       "4 Corrupt bit vector: 33 bits do not fit in 1 words"},
      {"bits without words", Le32({0, 1}),
       "4 Corrupt bit vector: 1 bits do not fit in 0 words"},
  };
  for (const Case& c : cases) {
    // An empty file cannot be mapped.
    if (c.bytes.empty() && GetParam() == Source::kMmap) continue;
    TempFile file(c.bytes);
    std::unique_ptr<FileResource> in = OpenAs(GetParam(), file);
    ASSERT_NE(in, nullptr) << c.name;
    LogCapture log;
    // The vector starts non-empty, which shows that every failed load resets the size to 0.
    BitVector vector(3, true);
    const bool loaded = GetParam() == Source::kStdio
                            ? vector.Load(in.get())
                            : vector.LoadMemoryMapped(in.get());
    EXPECT_FALSE(loaded) << c.name;
    EXPECT_EQ(vector.size(), 0u) << c.name;
    if (!c.error.empty()) {
      ASSERT_FALSE(log.lines().empty()) << c.name;
      EXPECT_EQ(log.Summary().back(), c.error) << c.name;
    }
  }
}

TEST(BitVectorMappedTest, MisalignedWordsAreRefused) {
  const std::string record = Le32({1, 3, 0x7});
  std::vector<uint32_t> block(4);
  // The record starts 1 byte into an aligned block, so its words start at byte 9, which is not a
  // multiple of 4.
  char* start = reinterpret_cast<char*>(block.data()) + 1;
  memcpy(start, record.data(), record.size());
  MemoryResource in(start, record.size());
  LogCapture log;
  BitVector vector;
  EXPECT_FALSE(vector.LoadMemoryMapped(&in));
  // The misalignment is refused with a single error line.
  EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
