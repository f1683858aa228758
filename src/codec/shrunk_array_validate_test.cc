// Validation of arrays read from outside: damaged headers and words are
// refused before any value is decoded.

#include <cstdint>
#include <string>
#include <vector>

#include "codec/shrunk_array.h"
#include "gtest/gtest.h"

namespace {

// The two header words and the word vector, as Write fills them.
struct Encoded {
  uint64_t header[2];
  std::vector<uint64_t> words;
};

Encoded Encode(const std::vector<uint32_t>& values) {
  Encoded e;
  ShrunkArray::Write(values.data(), values.size(), 3, e.header, &e.words);
  return e;
}

// Runs Validate and returns its error line ("" when it passed).
std::string ValidateError(const Encoded& e, uint64_t num_words,
                          uint32_t count) {
  // Validate reports every refusal through the error log and logs nothing on success, so captured
  // stderr tells pass from fail.
  testing::internal::CaptureStderr();
  const bool ok =
      ShrunkArray::Validate(e.words.data(), num_words, e.header, count);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ok, err.empty()) << err;
  return err;
}

std::vector<uint32_t> Profiled() {
  std::vector<uint32_t> values;
  // Every third value is wide and occurs once; the rest are 0 to 4, each repeated.
  for (uint32_t i = 0; i < 300; ++i) {
    values.push_back(i % 3 == 0 ? 0x40000000u + i : i % 5);
  }
  return values;
}

TEST(ShrunkArrayValidateTest, EncodedArraysPass) {
  std::vector<std::vector<uint32_t>> inputs = {
      {}, {0, 0}, {9, 9, 9}, {1, 2, 3, 4, 5}, Profiled()};
  for (const auto& values : inputs) {
    const Encoded e = Encode(values);
    EXPECT_EQ(ValidateError(e, e.words.size(), values.size()), "");
    // A count of 0 skips everything after the header checks.
    EXPECT_EQ(ValidateError(e, e.words.size(), 0), "");
  }
}

TEST(ShrunkArrayValidateTest, BadHeadersAreRefused) {
  struct Case {
    const char* name;
    // Raw header words; by the writer's layout h0 holds main width 3 in bits 0-6 and the offset
    // base from bit 13, and h1 holds the other widths plus the profiled flag in bit 63.
    uint64_t h0, h1;
    const char* error;
  } cases[] = {
      {"main width 3 above 64", 100, 0, "main width 100 of profile 3"},
      {"main width 0 above 64", 0, 65, "main width 65 of profile 0"},
      {"lexicon width 1 above 64", 0, uint64_t{70} << 21,
       "lexicon width 70 of lexicon 1"},
      {"last lexicon width above 64", 0, uint64_t{127} << 42,
       "lexicon width 127 of lexicon 3"},
      {"reserved bits", 0, uint64_t{1} << 61, "reserved header bits"},
      {"offset base beyond the words", uint64_t{129} << 13, 0,
       "lexicon area ends at bit 129"},
      {"profiled block area inside a word", uint64_t{5} << 13,
       uint64_t{1} << 63, "block area starts inside a word"},
      {"lexicons below bit 0", uint64_t{64} << 13,
       4 | uint64_t{5} << 7 | uint64_t{1} << 63, "do not fit below bit 64"},
      {"lexicon of 2^60 entries", uint64_t{64} << 13,
       60 | uint64_t{5} << 7 | uint64_t{1} << 63, "2^60 entries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Encoded e;
    e.header[0] = c.h0;
    e.header[1] = c.h1;
    // Two zero words give 128 bits, so an offset base of 129 lies beyond them.
    e.words.assign(2, 0);
    const std::string err = ValidateError(e, 2, 0);
    EXPECT_EQ(err.rfind("ERROR: ShrunkArray: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
  }
}

TEST(ShrunkArrayValidateTest, TooFewWordsForTheCountAreRefused) {
  {
    const std::vector<uint32_t> values = {1, 2, 3, 4, 5, 6, 7};
    // Seven 3-bit values take 21 bits, which one 64-bit word holds but zero words do not.
    const Encoded e = Encode(values);  // plain, 3 bits each
    EXPECT_NE(ValidateError(e, 0, 7).find("7 values of 3 bits"),
              std::string::npos);
    EXPECT_EQ(ValidateError(e, 1, 7), "");
  }
  {
    const std::vector<uint32_t> values = Profiled();
    const Encoded e = Encode(values);
    ASSERT_TRUE(e.header[1] >> 63);
    EXPECT_NE(ValidateError(e, e.words.size() - 1, 300).find("misplaced"),
              std::string::npos);
    // Six words are 384 bits, but 300 values pad to 320, giving 640 tag bits plus 3 position words
    // of 64, 832 bits in all.
    EXPECT_NE(ValidateError(e, 6, 300).find("tags of 300 values"),
              std::string::npos);
    // Asking for more values than were written reads past the fields.
    EXPECT_NE(ValidateError(e, e.words.size(), 400), "");
  }
}

TEST(ShrunkArrayValidateTest, DamagedPositionWordIsRefused) {
  const std::vector<uint32_t> values = Profiled();
  Encoded e = Encode(values);
  ASSERT_TRUE(e.header[1] >> 63);
  // Bits 13 and up of header[0] are the offset base; dividing by 64 gives the word where the block
  // area begins.
  const uint64_t block_area = (e.header[0] >> 13) / 64;
  for (uint64_t damage : {uint64_t{1} << 13, uint64_t{1}, uint64_t{1} << 60}) {
    Encoded bad = e;
    // Each 128-value block writes two tag words, its position word, then two more, so index 2
    // within a block is the position word; the masks flip its start bit 13, its size bit 0 and a
    // high start bit.
    bad.words[block_area + 2 + 5] ^= damage;  // second block
    EXPECT_NE(ValidateError(bad, bad.words.size(), 300).find("misplaced"),
              std::string::npos);
  }
}

TEST(ShrunkArrayValidateTest, CodeBeyondTheLastLexiconIsRefused) {
  // Three distinct values, each repeated: a last lexicon of 3 entries with
  // 2-bit codes; code 3 would select an entry below bit 0.
  const std::vector<uint32_t> values = {100, 200, 300, 100, 200, 300};
  Encoded e = Encode(values);
  ASSERT_EQ(e.header[1] >> 63, 0u);
  ASSERT_EQ(e.header[0] & 0x7f, 2u);
  const uint64_t base = e.header[0] >> 13;
  // Value i's 2-bit code sits at bit base + 2i, so value 4 starts 8 bits after the base; OR-ing in
  // 3 makes its code 3 whatever it was.
  e.words[base / 64] |= uint64_t{3} << (base % 64 + 2 * 4);  // value 4
  EXPECT_NE(ValidateError(e, e.words.size(), 6)
                .find("value 4 refers to entry 3 of the last lexicon"),
            std::string::npos);
  // A count of 4 checks only values 0 to 3, so the damaged value 4 goes unseen.
  EXPECT_EQ(ValidateError(e, e.words.size(), 4), "");
}

}  // namespace
