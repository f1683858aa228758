/*
 * Checks StringPrintf output around the 1024-byte stack buffer: 1023 characters fit with the
 * terminator, while 1024 and longer take the heap retry.
 */
#include "strings/stringprintf.h"

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(StringPrintfTest, Lengths) {
  EXPECT_EQ(StringPrintf("%s", ""), "");
  EXPECT_EQ(StringPrintf("%d-%s", 7, "x"), "7-x");
  for (size_t length : {1023u, 1024u, 1025u, 5000u, 1u << 20}) {
    std::string text(length, 'q');
    std::string got = StringPrintf("%s", text.c_str());
    EXPECT_EQ(got, text) << length;
  }
  std::string long_text(3000, 'z');
  EXPECT_EQ(StringPrintf("<%s|%d>", long_text.c_str(), 42),
            "<" + long_text + "|42>");
}

}  // namespace
