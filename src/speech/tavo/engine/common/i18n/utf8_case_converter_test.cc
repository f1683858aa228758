#include "speech/tavo/engine/common/i18n/utf8_case_converter.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace tavo {
namespace {

using ::testing::HasSubstr;
using Imp = Utf8CaseConverterImpBrivoNorix;

// The map is process-wide; every test starts from an empty one.
class Utf8CaseConverterTest : public ::testing::Test {
 protected:
  void SetUp() override { Imp::SetLowercaseMap("", ""); }
  void TearDown() override { Imp::SetLowercaseMap("", ""); }
};

TEST_F(Utf8CaseConverterTest, LowerCasesThroughTheMap) {
  Utf8CaseConverter converter("de");
  EXPECT_EQ(converter.ToLower("ABC"), "ABC");  // Empty map: identity.

  Imp::SetLowercaseMap("ABC", "abc");
  EXPECT_EQ(converter.ToLower("CAB"), "cab");
  EXPECT_EQ(converter.ToLower("ABD"), "abD");

  // Multi-byte characters, and a later pair for the same key wins.
  Imp::SetLowercaseMap(
      "\xC3\x9C"
      "BER \xC3\x9C",
      "\xC3\xBC"
      "ber x");
  EXPECT_EQ(converter.ToLower("\xC3\x9C"
                              "B A"),
            "xb A");

  // A rebuild replaces the whole map.
  Imp::SetLowercaseMap("X", "y");
  EXPECT_EQ(converter.ToLower("XAB"), "yAB");
}

TEST_F(Utf8CaseConverterTest, MalformedInputIsNormalised) {
  Imp::SetLowercaseMap("A", "a");
  Utf8CaseConverter converter("en");
  EXPECT_EQ(converter.ToLower("A\x80\xC3"), "a\xEF\xBF\xBD");
  // The map may be built from malformed texts too: U+FFFD pairs up.
  Imp::SetLowercaseMap("A\xFF", "a?");
  EXPECT_EQ(converter.ToLower("\xFE"), "?");
}

TEST_F(Utf8CaseConverterTest, LengthMismatchLogsAndEmptiesTheMap) {
  Imp::SetLowercaseMap("AB", "ab");
  testing::internal::CaptureStdout();
  // Same byte count, different code-point count.
  Imp::SetLowercaseMap("AB", "\xC3\xA9");
  fflush(stdout);
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              HasSubstr("String and lowercase version don't have same "
                        "unicode codepoint length."));
  EXPECT_TRUE(Imp::lowercase_map()->empty());
  EXPECT_EQ(Utf8CaseConverter("en").ToLower("AB"), "AB");
}

// A request's own map serves its thread while installed, whatever the
// process-wide map holds; other threads keep the process-wide one.
TEST_F(Utf8CaseConverterTest, ARequestMapServesItsThreadOnly) {
  Imp::SetLowercaseMap("AB", "xy");
  Utf8CaseConverter converter("en");
  {
    ScopedLowercaseMap scope(Imp::RequestLowercaseMap("AB", "ab"));
    EXPECT_EQ(converter.ToLower("BA"), "ba");
    std::string elsewhere;
    std::thread other([&] { elsewhere = converter.ToLower("BA"); });
    other.join();
    EXPECT_EQ(elsewhere, "yx");
    {
      ScopedLowercaseMap none(nullptr);
      EXPECT_EQ(converter.ToLower("BA"), "yx");
    }
    EXPECT_EQ(converter.ToLower("BA"), "ba");
  }
  EXPECT_EQ(converter.ToLower("BA"), "yx");
}

// A lower-case copy of another length: a warning, and the engine's own
// lower-casing of ASCII letters instead.
TEST_F(Utf8CaseConverterTest, ARequestMapOfTheWrongLengthLowerCasesAscii) {
  testing::internal::CaptureStdout();
  const auto map = Imp::RequestLowercaseMap("HELLO \xC3\x89T\xC3\x89", "hello");
  fflush(stdout);
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              HasSubstr("lower-casing ASCII letters only"));
  ScopedLowercaseMap scope(map);
  EXPECT_EQ(Utf8CaseConverter("en").ToLower("HELLO \xC3\x89T\xC3\x89"),
            "hello \xC3\x89t\xC3\x89");
}

TEST_F(Utf8CaseConverterTest, UpperCasingReturnsTheText) {
  Imp::SetLowercaseMap("A", "a");
  Utf8CaseConverter converter("fr");
  EXPECT_EQ(converter.ToUpper("aA\xC3\xA9\x80"), "aA\xC3\xA9\x80");
  EXPECT_EQ(Imp("fr").language(), "fr");
}

// The host rebuilds the map on its main thread while the worker lower-cases.
// Every result must come from one map as a whole.
TEST_F(Utf8CaseConverterTest, RebuildWhileOtherThreadsLowerCase) {
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      Utf8CaseConverter converter("en");
      while (!done.load()) {
        const std::string lower = converter.ToLower("ABABABAB");
        if (lower != "ABABABAB" && lower != "abababab" && lower != "xyxyxyxy") {
          ++bad;
        }
      }
    });
  }
  for (int i = 0; i < 2000; ++i) {
    if (i % 2 == 0) {
      Imp::SetLowercaseMap("AB", "ab");
    } else {
      Imp::SetLowercaseMap("ABA", "xyx");
    }
  }
  done = true;
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
