/*
 * Table tests of SplitPageMessage and the number parsers, checking the escaping and empty-field
 * rules of page messages and that a failed parse leaves the output untouched.
 */
#include "speech/tavo/brivo_norix/page_message.h"

#include <cmath>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech_tavo_brivo_norix {
namespace {

using ::testing::ElementsAreArray;

// Dropped leading empty fields, kept inner and trailing empty fields, escaped colons and
// backslashes, and a literal final backslash; "\:cmd" shows that an escaped colon can start the
// command.
TEST(SplitPageMessageTest, Table) {
  struct Case {
    const char* text;
    const char* command;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"status", "status", {}},
      {"::status", "status", {}},
      {"status:", "status", {""}},
      {"a::b:", "a", {"", "b", ""}},
      {"speak:1:x\\:y", "speak", {"1", "x:y"}},
      {"speak:a\\\\b", "speak", {"a\\b"}},
      {"speak:a\\\\:b", "speak", {"a\\", "b"}},
      {"speak:end\\", "speak", {"end\\"}},
      {"\\:cmd:x", ":cmd", {"x"}},
      {"c:\\", "c", {"\\"}},
      {"c:\\q", "c", {"q"}},
      {"", "", {}},
      {":::", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PageMessage message = SplitPageMessage(c.text);
    EXPECT_EQ(message.command, c.command);
    EXPECT_THAT(message.args, ElementsAreArray(c.args));
  }
}

TEST(ParseNumberTest, Integers) {
  struct Case {
    const char* text;
    bool ok32;
    int64_t value;
    bool ok64;
  };
  // Columns: the text, whether ParseInt32 accepts it, the expected value, and whether ParseInt64
  // accepts it. The two values just outside the int32 range are refused by the 32-bit parser only.
  const Case cases[] = {
      {"0", true, 0, true},
      {"-5", true, -5, true},
      {"+7", true, 7, true},
      {"2147483647", true, 2147483647, true},
      {"2147483648", false, 2147483648LL, true},
      {"-2147483649", false, -2147483649LL, true},
      {"99999999999999999999", false, 0, false},
      {"", false, 0, false},
      {" 1", false, 0, false},
      {"1 ", false, 0, false},
      {"12abc", false, 0, false},
      {"0x10", false, 0, false},
      {"1.5", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t v32 = 42;
    EXPECT_EQ(ParseInt32(c.text, &v32), c.ok32);
    if (c.ok32) {
      EXPECT_EQ(v32, c.value);
    } else {
      // A refused text must not write the output, so the 42 set above survives.
      EXPECT_EQ(v32, 42);
    }
    int64_t v64 = 42;
    EXPECT_EQ(ParseInt64(c.text, &v64), c.ok64);
    if (c.ok64) {
      EXPECT_EQ(v64, c.value);
    }
  }
}

TEST(ParseNumberTest, Doubles) {
  double v = 0;
  EXPECT_TRUE(ParseFiniteDouble("0.5", &v));
  EXPECT_EQ(v, 0.5);
  EXPECT_TRUE(ParseFiniteDouble("-1e-3", &v));
  EXPECT_EQ(v, -1e-3);
  // "1e999" overflows a double, so it is refused just like NaN and infinity.
  for (const char* bad : {"", "abc", "1.5x", " 1", "nan", "inf", "1e999"}) {
    v = 7;
    EXPECT_FALSE(ParseFiniteDouble(bad, &v)) << bad;
    EXPECT_EQ(v, 7);
  }
}

}  // namespace
}  // namespace speech_tavo_brivo_norix
