// The encoder: exact output for small inputs whose best encoding follows by
// hand, and round trips through the reader for every form and value type.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "codec/shrunk_array.h"
#include "gtest/gtest.h"

namespace {

struct Encoded {
  uint64_t header[2];
  std::vector<uint64_t> words;
};

template <typename T>
Encoded Encode(const std::vector<T>& values, int complexity = 3) {
  Encoded e;
  ShrunkArray::Write(values.data(), values.size(), complexity, e.header,
                     &e.words);
  return e;
}

bool IsProfiled(const Encoded& e) { return e.header[1] >> 63; }
int LexiconWidth0(const Encoded& e) { return (e.header[1] >> 7) & 0x7f; }

// Fields placed at explicit bit positions.
std::vector<uint64_t> Fields(
    const std::vector<std::pair<uint64_t, uint64_t>>& value_and_width,
    uint64_t position = 0) {
  std::vector<uint64_t> words;
  for (const auto& vw : value_and_width) {
    for (uint64_t b = 0; b < vw.second; ++b, ++position) {
      if (position / 64 >= words.size()) words.resize(position / 64 + 1, 0);
      if ((vw.first >> b) & 1)
        words[position / 64] |= uint64_t{1} << (position % 64);
    }
  }
  return words;
}

template <typename T>
void ExpectRoundTrip(const std::vector<T>& values, const Encoded& e) {
  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  reader->Bind(e.words.data(), e.header);
  const uint32_t n = values.size();
  for (uint32_t i = 0; i < n; ++i) {
    ASSERT_EQ(reader->Get(i), values[i]) << "ascending, index " << i;
  }
  for (uint32_t i = n; i-- > 0;) {
    ASSERT_EQ(reader->Get(i), values[i]) << "descending, index " << i;
  }
  std::mt19937 random(n);
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t i = random() % n;
    ASSERT_EQ(reader->Get(i), values[i]) << "random, index " << i;
  }
  for (uint32_t i = 0; i < n; ++i) {
    ASSERT_EQ(reader->SharedGet(i), values[i]) << "shared, index " << i;
  }
  EXPECT_TRUE(ShrunkArray::Validate(e.words.data(), e.words.size(), e.header,
                                    values.size()));
}

TEST(ShrunkArrayWriterTest, EmptyArrayGivesZeroHeaderAndNoWords) {
  const std::vector<uint32_t> values;
  Encoded e;
  e.header[0] = e.header[1] = 99;
  ShrunkArray::Write(values.data(), 0, 3, e.header, &e.words);
  EXPECT_EQ(e.header[0], 0u);
  EXPECT_EQ(e.header[1], 0u);
  EXPECT_TRUE(e.words.empty());
}

TEST(ShrunkArrayWriterTest, AllZerosGiveZeroHeaderAndNoWords) {
  for (uint32_t n : {1u, 2u, 200u}) {
    const Encoded e = Encode(std::vector<uint16_t>(n, 0));
    EXPECT_EQ(e.header[0], 0u);
    EXPECT_EQ(e.header[1], 0u);
    EXPECT_TRUE(e.words.empty());
  }
}

TEST(ShrunkArrayWriterTest, OneValueIsPlainAtItsOwnWidth) {
  const Encoded e = Encode(std::vector<uint8_t>{5});
  EXPECT_EQ(e.header[0], 3u);
  EXPECT_EQ(e.header[1], 0u);
  EXPECT_EQ(e.words, std::vector<uint64_t>{5});
}

TEST(ShrunkArrayWriterTest, EqualValuesAreOneLexiconEntry) {
  // Main width 0; one entry of 3 bits below the offset base 3.
  const Encoded e = Encode(std::vector<uint32_t>(3, 7));
  EXPECT_EQ(e.header[0], uint64_t{2} << 7 | uint64_t{3} << 13);
  EXPECT_EQ(e.header[1],
            uint64_t{3} << 42 | uint64_t{2} << 49 | uint64_t{2} << 55);
  EXPECT_EQ(e.words, std::vector<uint64_t>{7});
}

TEST(ShrunkArrayWriterTest, DistinctValuesOfOneWidthArePlain) {
  std::vector<uint16_t> values;
  std::vector<std::pair<uint64_t, uint64_t>> fields;
  for (int i = 0; i < 16; ++i) {
    values.push_back(31 - i);
    fields.push_back({31u - i, 5});
  }
  const Encoded e = Encode(values);
  EXPECT_EQ(e.header[0], 5u);
  EXPECT_EQ(e.header[1], 0u);
  EXPECT_EQ(e.words, Fields(fields));
}

TEST(ShrunkArrayWriterTest, TwoValuesOfFarApartWidthsShareOneLexicon) {
  // 63 ones and one 2^32 - 1: a last lexicon of two entries (runs of one
  // value each, widths 1 and 32) and one-bit codes.
  std::vector<uint32_t> values(64, 1);
  values[5] = 0xffffffff;
  const Encoded e = Encode(values);
  EXPECT_EQ(e.header[0], 1 | uint64_t{31} << 7 | uint64_t{33} << 13);
  EXPECT_EQ(e.header[1],
            uint64_t{1} << 42 | uint64_t{31} << 49 | uint64_t{31} << 55);
  // Entry 1 (the larger value) lies lowest, entry 0 above it; the codes
  // follow from bit 33.
  const std::vector<uint64_t> expected = {
      0xffffffffu | uint64_t{1} << 32 | uint64_t{1} << (33 + 5), 0};
  EXPECT_EQ(e.words, expected);
}

TEST(ShrunkArrayWriterTest, TwoWidthsOfSinglesAreProfiledDirect) {
  // 128 singles of 8 bits alternating with 128 of 16 bits: profile 0 takes
  // 8 bits, profiles 1 to 3 16 bits; the first fitting profile wins, so the
  // tags alternate 0, 1.
  std::vector<uint16_t> values;
  std::vector<std::pair<uint64_t, uint64_t>> fields;
  for (int i = 0; i < 256; ++i) {
    values.push_back(i % 2 == 0 ? 128 + i / 2 : 32768 + i / 2);
    fields.push_back({values.back(), i % 2 == 0 ? 8u : 16u});
  }
  const Encoded e = Encode(values);
  EXPECT_EQ(e.header[0], 16u);
  EXPECT_EQ(e.header[1],
            8 | uint64_t{16} << 14 | uint64_t{16} << 28 | uint64_t{1} << 63);
  // Two blocks of 5 words (640 bits), then the fields.
  const uint64_t tags = 0x4444444444444444;
  const uint64_t half = 64 * (8 + 16) / 2;  // M: fields of values 32 to 95
  const uint64_t quarter = 32 * (8 + 16) / 2;
  std::vector<uint64_t> expected = {tags,
                                    tags,
                                    half | (640 + quarter) << 13,
                                    tags,
                                    tags,
                                    tags,
                                    tags,
                                    half | (640 + 128 * 12 + quarter) << 13,
                                    tags,
                                    tags};
  const std::vector<uint64_t> value_words = Fields(fields);
  expected.insert(expected.end(), value_words.begin(), value_words.end());
  EXPECT_EQ(e.words, expected);
  ExpectRoundTrip(values, e);
}

// Frequent values in lexicons, singles direct, the rest in the last lexicon.
std::vector<uint32_t> SkewedValues(uint32_t n, uint32_t seed, int bits) {
  std::mt19937 random(seed);
  const uint64_t mask = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
  // Ranked candidates spread over many widths, drawn with Zipf-like
  // frequencies; one draw in eight is a uniformly random value instead.
  std::vector<uint32_t> candidates;
  for (int r = 0; r < 3000; ++r) {
    candidates.push_back(
        static_cast<uint32_t>((uint64_t{random()} >> (random() % 32)) & mask));
  }
  std::vector<double> cumulative;
  double total = 0;
  for (int r = 0; r < 3000; ++r) {
    total += 1.0 / std::pow(r + 1, 1.3);
    cumulative.push_back(total);
  }
  std::vector<uint32_t> values;
  for (uint32_t i = 0; i < n; ++i) {
    if (random() % 8 == 0) {
      values.push_back(static_cast<uint32_t>(random() & mask));
    } else {
      // mt19937's output is fixed by the standard; its distributions are not.
      const double u = random() / 4294967296.0 * total;
      const size_t r =
          std::lower_bound(cumulative.begin(), cumulative.end(), u) -
          cumulative.begin();
      values.push_back(candidates[std::min<size_t>(r, 2999)]);
    }
  }
  return values;
}

TEST(ShrunkArrayWriterTest, SkewedValuesUseProfiledLexicons) {
  const std::vector<uint32_t> values = SkewedValues(20000, 7, 32);
  const Encoded e = Encode(values);
  EXPECT_TRUE(IsProfiled(e));
  EXPECT_GT(LexiconWidth0(e), 0);
  // Far below the plain 32 bits per value.
  EXPECT_LT(e.words.size() * 64, values.size() * 16);
  ExpectRoundTrip(values, e);
}

TEST(ShrunkArrayWriterTest, EncodingIsDeterministic) {
  const std::vector<uint32_t> values = SkewedValues(5000, 3, 24);
  const Encoded a = Encode(values);
  const Encoded b = Encode(values);
  EXPECT_EQ(a.header[0], b.header[0]);
  EXPECT_EQ(a.header[1], b.header[1]);
  EXPECT_EQ(a.words, b.words);
}

TEST(ShrunkArrayWriterTest, ReducedSearchesStillRoundTrip) {
  const std::vector<uint32_t> values = SkewedValues(3000, 5, 20);
  size_t previous = std::numeric_limits<size_t>::max();
  for (int complexity : {1, 2, 3}) {
    SCOPED_TRACE(complexity);
    const Encoded e = Encode(values, complexity);
    EXPECT_LE(e.words.size(), previous) << "a wider search never loses";
    previous = e.words.size();
    ExpectRoundTrip(values, e);
  }
}

TEST(ShrunkArrayWriterTest, EveryLastBlockSizeOfProfiledArrays) {
  // Narrow and wide singles mixed, so that tags pay off.
  for (uint32_t r : {1u, 32u, 33u, 64u, 65u, 96u, 97u, 127u, 128u}) {
    SCOPED_TRACE(testing::Message() << "last block " << r);
    std::vector<uint32_t> values;
    for (uint32_t i = 0; i < 512 + r; ++i) {
      values.push_back(i % 3 == 0 ? 0x40000000u + i : 2 * i + 1);
    }
    const Encoded e = Encode(values);
    EXPECT_TRUE(IsProfiled(e));
    ExpectRoundTrip(values, e);
  }
}

uint64_t Fingerprint(const Encoded& e) {
  uint64_t hash = 14695981039346656037u;  // FNV-1a over the words' bytes
  auto add = [&hash](uint64_t word) {
    for (int b = 0; b < 8; ++b) {
      hash = (hash ^ ((word >> (8 * b)) & 0xff)) * 1099511628211u;
    }
  };
  add(e.header[0]);
  add(e.header[1]);
  for (uint64_t word : e.words) add(word);
  return hash;
}

template <typename T>
std::vector<T> Narrow(const std::vector<uint32_t>& values) {
  return std::vector<T>(values.begin(), values.end());
}

// The encoder's exact output for mixed inputs, many of whose candidate
// encodings cost the same, is pinned: the format's users rebuild data with
// it and compare files.
TEST(ShrunkArrayWriterTest, OutputForMixedInputsIsPinned) {
  std::vector<uint32_t> ties, wide_and_narrow;
  for (uint32_t i = 0; i < 6000; ++i) {
    // Equal counts (8 or 9 each) for values of many widths.
    const uint64_t k = i % 700;
    ties.push_back(static_cast<uint32_t>(k * k * k % (uint64_t{1} << 20)));
  }
  for (uint32_t i = 0; i < 513; ++i) {
    wide_and_narrow.push_back(i % 3 == 0 ? 0x40000000u + i : 2 * i + 1);
  }
  const struct {
    const char* name;
    Encoded encoded;
    size_t words;
    uint64_t fingerprint;
  } cases[] = {
      {"ties", Encode(ties), 1146, 14713281324796933896u},
      {"wide and narrow", Encode(wide_and_narrow), 156, 13841160533296042848u},
      {"skewed 8", Encode(Narrow<uint8_t>(SkewedValues(20000, 8, 8))), 1982,
       7264522345675749651u},
      {"skewed 16", Encode(Narrow<uint16_t>(SkewedValues(20000, 16, 16))), 2818,
       4763680140944017231u},
      {"skewed 32", Encode(SkewedValues(20000, 32, 32)), 3564,
       15514704542266181194u},
      {"skewed 20", Encode(SkewedValues(3000, 20, 20)), 467,
       1642175900904508145u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.encoded.words.size(), c.words);
    EXPECT_EQ(Fingerprint(c.encoded), c.fingerprint)
        << std::hex << Fingerprint(c.encoded);
  }
}

// The distributions of the round trips.
enum class Distribution { kConstant, kAllZero, kSkewed, kAllDistinct };

template <typename T>
std::vector<T> MakeValues(Distribution d, uint32_t n) {
  const int bits = 8 * sizeof(T);
  std::vector<T> values(n);
  switch (d) {
    case Distribution::kConstant:
      for (T& v : values) v = static_cast<T>(0xa5a5a5a5u);
      break;
    case Distribution::kAllZero:
      break;
    case Distribution::kSkewed: {
      const std::vector<uint32_t> skewed = SkewedValues(n, n + bits, bits);
      for (uint32_t i = 0; i < n; ++i) values[i] = static_cast<T>(skewed[i]);
      break;
    }
    case Distribution::kAllDistinct:
      // Distinct as far as the type allows; the largest value appears.
      for (uint32_t i = 0; i < n; ++i) {
        values[i] = static_cast<T>(std::numeric_limits<T>::max() -
                                   uint64_t{i} * 2654435761u);
      }
      break;
  }
  return values;
}

template <typename T>
void RoundTripAll() {
  for (uint32_t n :
       {0u, 1u, 31u, 32u, 33u, 64u, 65u, 96u, 97u, 127u, 128u, 129u, 100000u}) {
    for (Distribution d : {Distribution::kConstant, Distribution::kAllZero,
                           Distribution::kSkewed, Distribution::kAllDistinct}) {
      SCOPED_TRACE(testing::Message()
                   << "n " << n << " distribution " << static_cast<int>(d));
      const std::vector<T> values = MakeValues<T>(d, n);
      ExpectRoundTrip(values, Encode(values));
    }
  }
}

TEST(ShrunkArrayWriterTest, RoundTrips8Bit) { RoundTripAll<uint8_t>(); }
TEST(ShrunkArrayWriterTest, RoundTrips16Bit) { RoundTripAll<uint16_t>(); }
TEST(ShrunkArrayWriterTest, RoundTrips32Bit) { RoundTripAll<uint32_t>(); }

}  // namespace
