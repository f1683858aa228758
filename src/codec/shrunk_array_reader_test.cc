// The reader against arrays laid out by hand, independently of the encoder.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "codec/shrunk_array.h"
#include "gtest/gtest.h"

namespace {

// Words with fields placed at explicit bit positions.
class BitBuilder {
 public:
  // Sets the value's bits one at a time and grows the vector with zero words first, so a field may
  // straddle words or lie past the current end. Bits are only ever ORed in, so a later Put over
  // the same bits combines with what is there rather than replacing it.
  void Put(uint64_t position, int width, uint64_t value) {
    for (int b = 0; b < width; ++b) {
      const uint64_t bit = position + b;
      if (bit / 64 >= words_.size()) words_.resize(bit / 64 + 1, 0);
      if ((value >> b) & 1) words_[bit / 64] |= uint64_t{1} << (bit % 64);
    }
  }
  void PutWord(uint64_t index, uint64_t word) { Put(64 * index, 64, word); }
  std::vector<uint64_t>& words() { return words_; }

 private:
  std::vector<uint64_t> words_;
};

// A profiled array described by its profiles; Build lays it out by the
// format's rules.
struct ProfiledLayout {
  int main_width[4];
  int lex_width[3];                              // 0: direct profile
  std::vector<uint64_t> lexicon[3];              // 2^main_width entries each
  int last_width[4];                             // last lexicon sub-widths
  std::vector<uint64_t> last_lexicon;            // empty: profile 3 is direct
  std::vector<std::pair<int, uint64_t>> fields;  // (profile, field) per value
};

// The value a reader must return for a field. A direct profile (lexicon width 0, or an empty last
// lexicon) gives the field itself; otherwise the field indexes that profile's lexicon.
uint64_t ValueOf(const ProfiledLayout& s, int profile, uint64_t field) {
  if (profile < 3) {
    return s.lex_width[profile] == 0 ? field : s.lexicon[profile][field];
  }
  return s.last_lexicon.empty() ? field : s.last_lexicon[field];
}

// Lays out the lexicons below an offset base rounded up to a whole word, then the five-word
// blocks, then the value fields. Example from the profiled test: lexicons 5*2 + 12*4 = 58 bits,
// last lexicon widths 1+2+4+17+1+2 = 27, total 85, pad (64 - 21) % 64 = 43, offset base 128.
void Build(const ProfiledLayout& s, uint64_t header[2],
           std::vector<uint64_t>* words) {
  BitBuilder b;
  int64_t lexicon_bits = 0;
  for (int p = 0; p < 3; ++p) {
    if (s.lex_width[p] > 0) {
      lexicon_bits += s.lex_width[p] * (int64_t{1} << s.main_width[p]);
    }
  }
  const int64_t row =
      s.last_width[0] + s.last_width[1] + s.last_width[2] + s.last_width[3];
  const int64_t count = s.last_lexicon.size();
  int64_t last_bits = 0;
  for (int64_t i = 0; i < count; ++i) last_bits += s.last_width[i % 4];
  lexicon_bits += last_bits;
  // The padding lies at the bottom of the stream, so the offset base is a multiple of 64 and block
  // words start on word boundaries, as LookUpInBlock's offset_base / 64 requires.
  const int64_t pad = (64 - lexicon_bits % 64) % 64;
  const uint64_t offset_base = pad + lexicon_bits;

  // Lexicons by the position rules, downward from their bases.
  int64_t base = offset_base;
  for (int p = 0; p < 3; ++p) {
    if (s.lex_width[p] == 0) continue;
    for (size_t i = 0; i < s.lexicon[p].size(); ++i) {
      b.Put(base - (i + 1) * s.lex_width[p], s.lex_width[p], s.lexicon[p][i]);
    }
    base -= s.lex_width[p] * (int64_t{1} << s.main_width[p]);
  }
  // Entry i of the last lexicon goes to base - (i / 4) * row - cum[i % 4], the same position
  // ReadLexicon computes from lex_base[3] and last_cum.
  const int64_t cum[4] = {s.last_width[0], s.last_width[0] + s.last_width[1],
                          s.last_width[0] + s.last_width[1] + s.last_width[2],
                          row};
  for (int64_t i = 0; i < count; ++i) {
    b.Put(base - (i / 4) * row - cum[i % 4], s.last_width[i % 4],
          s.last_lexicon[i]);
  }
  // In the example the base after the profile lexicons is 128 - 10 - 48 = 70, and entry 5 sits at
  // 70 - 24 - 3 = 43, which equals the pad, so the lexicons exactly fill the bits above the
  // padding.
  const int64_t lowest =
      count == 0 ? base : base - (count - 1) / 4 * row - cum[(count - 1) % 4];
  EXPECT_EQ(lowest, pad) << "the last lexicon must start after the padding";

  // Blocks: tags, and B and M from the widths of the padded places.
  const int64_t n = s.fields.size();
  // r is the number of values in the last block (1 to 128). Quarters 0 and 2 are decoded by
  // counting back from B and B + M, so their 32 tags and the fields that set B and M must all
  // exist: n = 33 pads to 64, n = 65 to 96, n = 129 to 192.
  const int64_t r = (n - 1) % 128 + 1;
  const int64_t padded = r <= 64 ? n - r + 64 : r <= 96 ? n - r + 96 : n;
  const int64_t blocks = (n - 1) / 128 + 1;
  // Each block takes 2 bits per value plus one position word (5 words for 128 values; 4 words for
  // a last block padded to 96), so the first field starts right after the block words.
  uint64_t position = offset_base + 2 * padded + 64 * blocks;
  uint64_t start = 0;  // B of the current block
  for (int64_t i = 0; i < padded; ++i) {
    // A padded place takes the profile of value 0 and advances the position by its width, but no
    // field is written for it.
    const int profile = s.fields[i < n ? i : 0].first;
    const uint64_t block_word = offset_base / 64 + 5 * (i / 128);
    const int k = i % 128;
    b.Put(64 * (block_word + k / 64 + k / 32) + 2 * (k % 32), 2, profile);
    if (i < n) b.Put(position, s.main_width[profile], s.fields[i].second);
    position += s.main_width[profile];
    // After value 31's field the position is where value 32's field starts: B, stored in bits
    // 13-63 of block word 2.
    if (k == 31) {
      start = position;
      b.Put(64 * (block_word + 2) + 13, 51, start);
    }
    // After value 95's field, position - start is M, the total width of values 32 to 95, stored in
    // bits 0-12.
    if (k == 95) b.Put(64 * (block_word + 2), 13, position - start);
  }
  // Put resizes before looking at the value bits, so this zero bit makes the words reach the end
  // of the field area even where padded places wrote no field.
  b.Put(position, 1, 0);  // make sure the last field's word exists
  *words = b.words();
  // Lexicon widths 4 to 6 are stored minus 1, so 0 decodes as 1, which matters only when there is
  // a last lexicon. Lexicon width 3 is written as 0 for an empty last lexicon, which the reader
  // takes to mean profile 3 is direct.
  header[0] = s.main_width[3] |
              (s.last_width[3] > 0 ? s.last_width[3] - 1 : 0) << 7 |
              offset_base << 13;
  header[1] = uint64_t(s.main_width[0]) | uint64_t(s.lex_width[0]) << 7 |
              uint64_t(s.main_width[1]) << 14 | uint64_t(s.lex_width[1]) << 21 |
              uint64_t(s.main_width[2]) << 28 | uint64_t(s.lex_width[2]) << 35 |
              uint64_t(count > 0 ? s.last_width[0] : 0) << 42 |
              uint64_t(s.last_width[1] > 0 ? s.last_width[1] - 1 : 0) << 49 |
              uint64_t(s.last_width[2] > 0 ? s.last_width[2] - 1 : 0) << 55 |
              uint64_t{1} << 63;
}

// Reads every index ascending, descending, at random and shared, and
// compares with `expected`.
void ExpectReadsBack(const std::vector<uint64_t>& words,
                     const uint64_t header[2],
                     const std::vector<uint64_t>& expected) {
  // The ascending pass exercises the cursor path of Get, while the descending and random passes
  // jump and go through LookUpInBlock. SharedGet runs last, so any cursor state left over cannot
  // hide an error in it.
  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  reader->Bind(words.data(), header);
  const uint32_t n = expected.size();
  for (uint32_t i = 0; i < n; ++i) {
    ASSERT_EQ(reader->Get(i), expected[i]) << "ascending, index " << i;
  }
  for (uint32_t i = n; i-- > 0;) {
    ASSERT_EQ(reader->Get(i), expected[i]) << "descending, index " << i;
  }
  // Seeded with n, so each size repeats the same random indices.
  std::mt19937 random(n);
  for (uint32_t k = 0; k < 2 * n; ++k) {
    const uint32_t i = random() % n;
    ASSERT_EQ(reader->Get(i), expected[i]) << "random, index " << i;
  }
  for (uint32_t i = 0; i < n; ++i) {
    ASSERT_EQ(reader->SharedGet(i), expected[i]) << "shared, index " << i;
  }
}

// An all-zero header is unprofiled with main width 3 and lexicon width 3 both 0, so GetUnprofiled
// returns ReadLexicon(3, 0) = 0 before touching any word. This is why null words and an index near
// 2^32 are fine.
TEST(ShrunkArrayReaderTest, AllZeroHeaderReadsZeroWithoutTouchingWords) {
  const uint64_t header[2] = {0, 0};
  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  reader->Bind(nullptr, header);
  for (uint32_t i : {0u, 1u, 127u, 128u, 4000000000u}) {
    EXPECT_EQ(reader->Get(i), 0u);
    EXPECT_EQ(reader->SharedGet(i), 0u);
  }
}

// The constructor binds null words to an all-zero header.
TEST(ShrunkArrayReaderTest, UnboundReaderReadsZero) {
  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  EXPECT_EQ(reader->Get(5), 0u);
  EXPECT_EQ(reader->SharedGet(5), 0u);
}

// Unprofiled with main width 0, every index reads code 0. With no profile lexicons, lex_base[3] is
// the offset base 13, and entry 0 lies at 13 - last_cum[0] = 0 with width 12 + 1 = 13.
TEST(ShrunkArrayReaderTest, OneEntryLastLexiconGivesItsValueEverywhere) {
  // Main width 0, one entry of 13 bits just below the offset base 13.
  const uint64_t words[1] = {0x1abc};
  const uint64_t header[2] = {
      uint64_t{12} << 7 | uint64_t{13} << 13,
      uint64_t{13} << 42 | uint64_t{12} << 49 | uint64_t{12} << 55};
  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  reader->Bind(words, header);
  for (uint32_t i : {0u, 1u, 1000u}) {
    EXPECT_EQ(reader->Get(i), 0x1abcu);
    EXPECT_EQ(reader->SharedGet(i), 0x1abcu);
  }
}

// An unprofiled header with lexicon width 3 of 0 reads value i directly at offset_base + i *
// width. Width 64 at base 0 tests ReadBitField's (64 - s) % 64 shift, and the all-ones value at
// index 3 tests the mask.
TEST(ShrunkArrayReaderTest, PlainFieldsOfEveryWidthAndAlignment) {
  // Unprofiled, no lexicon: value i at offset base + i * width; the offset
  // base moves the fields off word boundaries.
  struct Case {
    int width;
    uint64_t offset_base;
  } cases[] = {{64, 0},  {64, 1},  {64, 63}, {1, 0}, {7, 5},
               {32, 64}, {33, 31}, {63, 2},  {17, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "width " << c.width << " base " << c.offset_base);
    std::mt19937_64 random(c.width);
    const uint64_t mask =
        c.width == 64 ? ~uint64_t{0} : (uint64_t{1} << c.width) - 1;
    std::vector<uint64_t> expected(70);
    BitBuilder b;
    for (size_t i = 0; i < expected.size(); ++i) {
      expected[i] = random() & mask;
      if (i == 3) expected[i] = mask;
      b.Put(c.offset_base + i * c.width, c.width, expected[i]);
    }
    const uint64_t header[2] = {c.width | c.offset_base << 13, 0};
    ExpectReadsBack(b.words(), header, expected);
  }
}

// Eleven entries take 33 + 33 + 3 + 9 + 1 = 79 bits, so entry 10 lies at 79 - 66 - 13 = 0. The
// 4-bit codes start at the offset base 79, and the header stores widths 20, 9 and 1 minus 1.
TEST(ShrunkArrayReaderTest, UnprofiledLastLexiconOfUnevenRows) {
  // Eleven entries in rows of four with sub-widths 3, 9, 1, 20; the last row
  // is incomplete.
  const int widths[4] = {3, 9, 1, 20};
  const std::vector<uint64_t> lexicon = {5, 300,     1, 999999, 2, 0,
                                         0, 1 << 19, 7, 511,    1};
  const int64_t row = 33;
  const int64_t cum[4] = {3, 12, 13, 33};
  int64_t bits = 0;
  for (size_t i = 0; i < lexicon.size(); ++i) bits += widths[i % 4];
  BitBuilder b;
  for (size_t i = 0; i < lexicon.size(); ++i) {
    b.Put(bits - (i / 4) * row - cum[i % 4], widths[i % 4], lexicon[i]);
  }
  std::vector<uint64_t> expected;
  std::mt19937 random(1);
  for (int i = 0; i < 300; ++i) {
    const int code = random() % lexicon.size();
    b.Put(bits + 4 * i, 4, code);
    expected.push_back(lexicon[code]);
  }
  const uint64_t header[2] = {
      4 | uint64_t{19} << 7 | uint64_t(bits) << 13,
      uint64_t{3} << 42 | uint64_t{8} << 49 | uint64_t{0} << 55};
  ExpectReadsBack(b.words(), header, expected);
}

// A profiled array with two lexicons, one direct profile and the last
// lexicon, for each size of the last block.
TEST(ShrunkArrayReaderTest, ProfiledLexiconsAndDirectFieldsForEveryLastBlock) {
  ProfiledLayout s;
  s.main_width[0] = 1;
  s.lex_width[0] = 5;
  s.lexicon[0] = {17, 31};
  s.main_width[1] = 2;
  s.lex_width[1] = 12;
  s.lexicon[1] = {4095, 0, 1000, 2};
  s.main_width[2] = 9;
  s.lex_width[2] = 0;
  s.main_width[3] = 3;
  s.last_lexicon = {1, 3, 8, 100000, 0, 2};
  s.last_width[0] = 1;
  s.last_width[1] = 2;
  s.last_width[2] = 4;
  s.last_width[3] = 17;
  // The sizes lie on and around the quarter and block boundaries (32, 64, 96, 128), covering every
  // padding case of Build.
  for (int n : {1, 31, 32, 33, 64, 65, 95, 96, 97, 127, 128, 129, 160, 161, 192,
                193, 225, 256, 300}) {
    SCOPED_TRACE(testing::Message() << "n " << n);
    std::mt19937 random(n);
    s.fields.clear();
    std::vector<uint64_t> expected;
    for (int i = 0; i < n; ++i) {
      // Each field is kept within its profile's range: 2^main_width entries for the first three
      // profiles, and the size of the last lexicon for profile 3.
      const int profile = random() % 4;
      uint64_t field;
      switch (profile) {
        case 0:
          field = random() % 2;
          break;
        case 1:
          field = random() % 4;
          break;
        case 2:
          field = random() % 512;
          break;
        default:
          field = random() % s.last_lexicon.size();
          break;
      }
      s.fields.push_back({profile, field});
      expected.push_back(ValueOf(s, profile, field));
    }
    uint64_t header[2];
    std::vector<uint64_t> words;
    Build(s, header, &words);
    ExpectReadsBack(words, header, expected);
  }
}

// Width 0 makes ReadValue skip the field: profile 0 returns code 0 itself, profile 1 entry 0 of
// its lexicon. SumTagWidths adds nothing for these profiles, so only the 64-bit fields of profiles
// 2 and 3 move positions.
TEST(ShrunkArrayReaderTest, ProfiledZeroWidthProfilesTouchNoValueStream) {
  // Profile 0 is direct of width 0 (reads 0), profile 1 a one-entry lexicon,
  // profiles 2 and 3 direct of 64 bits.
  ProfiledLayout s;
  s.main_width[0] = 0;
  s.lex_width[0] = 0;
  s.main_width[1] = 0;
  s.lex_width[1] = 40;
  s.lexicon[1] = {uint64_t{1} << 39};
  s.main_width[2] = 64;
  s.lex_width[2] = 0;
  s.main_width[3] = 64;
  for (int& w : s.last_width) w = 0;
  std::vector<uint64_t> expected;
  for (int i = 0; i < 200; ++i) {
    // Every seventh value is profile 2 or 3 by parity; the rest alternate between profiles 0 and
    // 1.
    const int profile = i % 7 == 0 ? 2 + i % 2 : i % 2;
    const uint64_t field = profile >= 2 ? ~uint64_t{0} - i : 0;
    s.fields.push_back({profile, field});
    expected.push_back(ValueOf(s, profile, field));
  }
  uint64_t header[2];
  std::vector<uint64_t> words;
  Build(s, header, &words);
  ExpectReadsBack(words, header, expected);
}

// The words are copied one uint32_t into the storage, so they are only 4-byte aligned. LoadWord's
// memcpy reads them anyway, including the 7-bit fields that straddle words.
TEST(ShrunkArrayReaderTest, ReadsWordsThatAreOnlyFourByteAligned) {
  // 7-bit fields from bit 64 on, some straddling words.
  const uint64_t header[2] = {7 | uint64_t{64} << 13, 0};
  BitBuilder b;
  std::vector<uint64_t> expected;
  for (int i = 0; i < 27; ++i) {
    expected.push_back((i * 37 + 11) & 0x7f);
    b.Put(64 + 7 * i, 7, expected.back());
  }
  const std::vector<uint64_t>& words = b.words();
  std::vector<uint32_t> storage(2 * words.size() + 1);
  std::memcpy(storage.data() + 1, words.data(), 8 * words.size());
  const uint64_t* misaligned =
      reinterpret_cast<const uint64_t*>(storage.data() + 1);
  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  reader->Bind(misaligned, header);
  for (uint32_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(reader->Get(i), expected[i]) << i;
    EXPECT_EQ(reader->SharedGet(i), expected[i]) << i;
  }
}

// Main width 3 is taken from bits 0-6 of the header, here 100. The first Get reaches ReadBitField,
// whose CHECK_LE ends the process.
TEST(ShrunkArrayReaderDeathTest, WidthAbove64EndsTheProcessOnFirstRead) {
  const uint64_t words[4] = {};
  const uint64_t header[2] = {100, 0};
  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  reader->Bind(words, header);  // accepted: Bind checks nothing
  EXPECT_EXIT(reader->Get(0), testing::ExitedWithCode(1),
              "FATAL: Check failed: width<=64 100<=64");
}

// After 70 ascending reads of A, the cursor expects index 70. Rebinding resets next_index_ to -1,
// so reading 70 from B goes through LookUpInBlock; since B's values differ from A's, a cursor kept
// from A would give a wrong value.
TEST(ShrunkArrayReaderTest, RebindSwitchesArraysAndClearsTheCursor) {
  ProfiledLayout s;
  s.main_width[0] = 2;
  s.main_width[1] = 4;
  s.main_width[2] = 6;
  s.main_width[3] = 8;
  for (int& w : s.lex_width) w = 0;
  for (int& w : s.last_width) w = 0;
  std::vector<uint64_t> expected_a, expected_b;
  for (int i = 0; i < 130; ++i) {
    s.fields.push_back({i % 4, uint64_t(i % 4)});
    expected_a.push_back(i % 4);
  }
  uint64_t header_a[2];
  std::vector<uint64_t> words_a;
  Build(s, header_a, &words_a);
  s.fields.clear();
  for (int i = 0; i < 130; ++i) {
    s.fields.push_back({3, uint64_t(255 - i)});
    expected_b.push_back(255 - i);
  }
  uint64_t header_b[2];
  std::vector<uint64_t> words_b;
  Build(s, header_b, &words_b);

  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  reader->Bind(words_a.data(), header_a);
  for (uint32_t i = 0; i < 70; ++i) ASSERT_EQ(reader->Get(i), expected_a[i]);
  reader->Bind(words_b.data(), header_b);
  for (uint32_t i = 70; i < 130; ++i) ASSERT_EQ(reader->Get(i), expected_b[i]);
}

}  // namespace
