// The strtol-like conversion of token texts.

#include "speech/tavo/engine/text_normalizer/classify_tokens/token_features.h"

#include <string>

#include "gtest/gtest.h"

namespace speech {
namespace tavo {
namespace {

// Each case pins one strtol-like rule. A non-digit ends the read, so "1,000" gives 1. The sign
// must touch the digits, so "- 5" gives 0. The 100000-digit run gives INT32_MAX because ToInt64
// saturates before the 32-bit clamp.
TEST(TokenFeaturesTest, ToInt32) {
  const struct {
    std::string text;
    int32_t value;
  } cases[] = {
      {"-42", -42},
      {"abc", 0},
      {"", 0},
      {"1,000", 1},
      {"15%", 15},
      {" \t+7x", 7},
      {"007", 7},
      {"99999999999", 2147483647},
      {"-2147483648", -2147483648LL},
      {"-99999999999", -2147483648LL},
      {"2147483647", 2147483647},
      {"- 5", 0},
      {std::string(100000, '9'), 2147483647},
  };
  for (const auto& c : cases) {
    // Only the first 20 characters are printed, so the long case keeps the failure message short.
    EXPECT_EQ(token_features::ToInt32(c.text), c.value) << c.text.substr(0, 20);
  }
}

// Each limit and the value one past it, so saturation must land exactly on the boundary in both
// directions.
TEST(TokenFeaturesTest, ToInt64) {
  const struct {
    std::string text;
    int64_t value;
  } cases[] = {
      {"9223372036854775807", INT64_MAX},  {"9223372036854775808", INT64_MAX},
      {"-9223372036854775808", INT64_MIN}, {"-9223372036854775809", INT64_MIN},
      {std::string(5000, '1'), INT64_MAX}, {"3500000", 3500000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(token_features::ToInt64(c.text), c.value) << c.text.substr(0, 20);
  }
}

// A string under "parse" is replaced by a map. The second Map call must hand back that same map,
// and String then finds no string under the key.
TEST(TokenFeaturesTest, MapReplacesOtherKinds) {
  TreeMap token;
  token.set_val("parse", new Val("text"));
  TreeMap* parse = token_features::Map(&token, "parse");
  parse->set_val("a", new Val(int64_t{1}));
  EXPECT_EQ(token_features::Map(&token, "parse"), parse);
  EXPECT_EQ(token_features::String(token, "parse"), "");
}

}  // namespace
}  // namespace tavo
}  // namespace speech
