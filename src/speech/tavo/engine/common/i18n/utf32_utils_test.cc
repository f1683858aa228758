#include "speech/tavo/engine/common/i18n/utf32_utils.h"

#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace {

using ::testing::ElementsAreArray;

TEST(Utf32UtilsTest, DecomposeHangeulChar) {
  struct Case {
    int32_t c;
    std::vector<int32_t> jamo;
  };
  const Case cases[] = {
      {0xAC00, {0x1100, 0x1161}},          // First syllable, no final.
      {0xAC01, {0x1100, 0x1161, 0x11A8}},  // First trailing consonant.
      {0xD7A3, {0x1112, 0x1175, 0x11C2}},  // Last syllable.
      {0xD55C, {0x1112, 0x1161, 0x11AB}},  // HAN.
      {0xABFF, {0xABFF}},                  // Just before the block.
      {0xD7A4, {0xD7A4}},                  // Just after it.
      {0x41, {0x41}},
      {std::numeric_limits<int32_t>::min(),
       {std::numeric_limits<int32_t>::min()}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> out = {-7};  // Written after what is there.
    Utf32Utils::DecomposeHangeulChar(c.c, std::back_inserter(out));
    std::vector<int32_t> expected = {-7};
    expected.insert(expected.end(), c.jamo.begin(), c.jamo.end());
    EXPECT_THAT(out, ElementsAreArray(expected)) << std::hex << c.c;
  }
}

}  // namespace
}  // namespace speech
