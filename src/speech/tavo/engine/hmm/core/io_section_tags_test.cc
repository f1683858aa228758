/*
 * Tests the section-tag helpers: the exact padded bytes the writers produce, reading text and
 * numeric sections back on each resource kind, the parse rules for numbers, and the reporting of
 * failed writes. Expected byte strings are spelled out in full, so any change to padding or number
 * format shows up here.
 */
#include "speech/tavo/engine/hmm/core/io_section_tags.h"

#include <string>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/file_utils.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/hmm/testing/resource_for_test.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

// Each case gives the padding WriteAlignedString must choose. "" gets 3 spaces (4 bytes in all).
// "</DSP>" is 6 bytes, so it gets 5 spaces (12 bytes). "<WINDOW-COEFFS>" is 15 bytes, so it gets 4
// spaces (20 bytes).
TEST(IoSectionTagsTest, AlignedLinesPadToMultiplesOfFour) {
  const struct {
    std::string text;
    size_t spaces;
  } cases[] = {
      {"", 3},
      {"<DSP>", 6},
      {"</DSP>", 5},
      {"<me>", 3},
      {"<MODELS>", 3},
      {"</MODELS>", 6},
      {"<WINDOW-COEFFS>", 4},
      {"<BRASK-HMM-VOICE>", 6},
      {"</REGRESSION-CLASS-MAP>", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    bool ok = false;
    const std::string bytes = WriteToBytes(
        [&](FileResource* file) { return WriteAlignedString(file, c.text); },
        &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(bytes, std::string(c.spaces, ' ') + c.text + "\n");
    EXPECT_EQ(bytes.size() % 4, 0u);
  }
}

TEST(IoSectionTagsTest, TextSectionsAreByteExactAndReadBack) {
  bool ok = false;
  const std::string compression = WriteToBytes(
      [](FileResource* file) {
        return WriteTextSection(file, "COMPRESSION", 0u);
      },
      &ok);
  EXPECT_TRUE(ok);
  // Only the open-tag line carries the padding: 5 spaces, 30 bytes of block and the LF make 36
  // bytes.
  EXPECT_EQ(compression, "     <COMPRESSION>\n0\n</COMPRESSION>\n");
  EXPECT_EQ(compression.size(), 36u);

  const std::string warping = WriteToBytes([](FileResource* file) {
    return WriteTextSection(file, "FREQ-WARPING", 0.42f);
  });
  // The 36 bytes of block are already a multiple of 4, so the padding is the minimum of 3 spaces.
  EXPECT_EQ(warping, "   <FREQ-WARPING>\n0.420\n</FREQ-WARPING>\n");
  EXPECT_EQ(warping.size(), 40u);

  for (ResourceKind kind : kAllResourceKinds) {
    SCOPED_TRACE(ResourceKindName(kind));
    TestResource in(compression + "NEXT", kind);
    unsigned int value = 99;
    EXPECT_TRUE(ReadTextSection(in.get(), "COMPRESSION", &value));
    EXPECT_EQ(value, 0u);
    // The reader stops right after the close tag's line and leaves "NEXT" unread.
    EXPECT_EQ(in.get()->Tell(), 36);
  }
}

// The largest unsigned value survives the trip through "%u" and strtoul.
TEST(IoSectionTagsTest, LargeChecksumRoundTrips) {
  const unsigned int checksum = 4294967295u;
  const std::string bytes = WriteToBytes([&](FileResource* file) {
    return WriteTextSection(file, "CHECKSUM", checksum);
  });
  EXPECT_NE(bytes.find("\n4294967295\n"), std::string::npos);
  TestResource in(bytes, ResourceKind::kMapped);
  unsigned int value = 0;
  EXPECT_TRUE(ReadTextSection(in.get(), "CHECKSUM", &value));
  EXPECT_EQ(value, checksum);
}

// The cases cover CRLF line ends and tab or space indentation, which are stripped. Leading blank
// lines are dropped but inner ones are kept, and an empty section gives "". A wrong tag, data
// ending early or empty input each fail with one log line.
TEST(IoSectionTagsTest, ReadsTextSectionsOfEveryShape) {
  const struct {
    std::string data;
    bool ok;
    std::string value;
    std::string error;
  } cases[] = {
      {"<S>\r\n\t 12 \r\n</S>\r\n", true, "12", ""},
      {"\t<S>\n\tline one\n\n\tline two\n</S>", true, "line one\n\nline two",
       ""},
      {"<S>\n\n\nvalue\n</S>\n", true, "value", ""},
      {"<S>\n</S>\n", true, "", ""},
      {"<T>\n1\n</T>\n", false, "", "Opening tag \"S\" not found"},
      {"<S>\n1\n2\n", false, "", "Closing tag \"S\" not found"},
      {"", false, "", "Opening tag \"S\" not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    LogCapture log;
    TestResource in(c.data, ResourceKind::kStdio);
    std::string value = "old";
    EXPECT_EQ(ReadTextSection(in.get(), "S", &value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
      EXPECT_TRUE(log.lines().empty());
    } else {
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_EQ(log.lines()[0].text, c.error);
    }
  }
}

// These cases pin the strtoul and strtod behaviour that ReadTextSection's numeric forms rely on.
TEST(IoSectionTagsTest, NumbersParseAsTheFileFormatSays) {
  EXPECT_EQ(ParseUnsigned("17abc"), 17u);
  EXPECT_EQ(ParseUnsigned("abc"), 0u);
  EXPECT_EQ(ParseUnsigned("-1"), 4294967295u);
  EXPECT_FLOAT_EQ(ParseFloat("4.2e-1"), 0.42f);
  EXPECT_EQ(ParseFloat("x"), 0.0f);
  // A failed numeric read leaves the target alone.
  LogCapture log;
  TestResource in("<X>\n3\n</X>\n", ResourceKind::kMapped);
  unsigned int value = 5;
  // The open tag does not match, so the read fails and the target keeps 5.
  EXPECT_FALSE(ReadTextSection(in.get(), "Y", &value));
  EXPECT_EQ(value, 5u);
}

// A 4-byte memory resource opened for reading refuses writes. Both writers must report failure,
// and at least one log line is expected.
TEST(IoSectionTagsTest, FailedWritesAreReported) {
  LogCapture log;
  const char buffer[4] = {0};
  MemoryFileResourceImpl<SimpleFileResource> read_only(buffer, 4);
  EXPECT_FALSE(WriteAlignedString(&read_only, "<DSP>"));
  EXPECT_FALSE(WriteTextSection(&read_only, "CHECKSUM", 1u));
  EXPECT_FALSE(log.lines().empty());
}

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
