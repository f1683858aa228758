/*
 * Table tests of VoiceInfo::Load over in-memory resources, checking the type, the position after
 * the read and whether one error line is logged, then a file round trip through Save and Load for
 * every type 0 to 4.
 */
#include "speech/tavo/engine/synthesizer/voice_info.h"

#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"

namespace speech {
namespace tavo {
namespace {

// position_after is what Tell reports after Load, past the line and its ending.
struct LoadCase {
  std::string data;
  int type;
  bool logs_error;
  long long position_after;
};

TEST(VoiceInfoTest, LoadTable) {
  // Leading spaces are skipped, a bare LF ends the line too, a digit outside 0..3 or a non-digit
  // gives 4 silently, a wrong prefix or length logs, and an empty resource gives 4 at position 0
  // with no log.
  const LoadCase cases[] = {
      {"VIRELLE2\r\nBODY", 2, false, 10},
      {"  VIRELLE0\r\n", 0, false, 12},
      {"VIRELLE3\n", 3, false, 9},
      {"VIRELLE7\r\n", 4, false, 10},
      {"VIRELLEx\r\n", 4, false, 10},
      {"VIRELLE\r\n", 4, true, 9},
      {"VIRELLE12\r\n", 4, true, 11},
      {"VIRELLO2\r\n", 4, true, 10},
      {"", 4, false, 0},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.data);
    LogCapture log;
    MemoryFileResourceImpl<SimpleFileResource> file(c.data.data(),
                                                    c.data.size());
    VoiceInfo info;
    EXPECT_EQ(info.Load(&file), c.type);
    EXPECT_EQ(info.type(), c.type);
    EXPECT_EQ(file.Tell(), c.position_after);
    if (c.logs_error) {
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_EQ(log.lines()[0].level, Error);
      EXPECT_EQ(log.lines()[0].text.rfind("Invalid voice header \"", 0), 0u)
          << log.lines()[0].text;
    } else {
      EXPECT_TRUE(log.lines().empty());
    }
  }
}

TEST(VoiceInfoTest, SaveThenLoadRoundTrips) {
  // Type 4 also round trips: "VIRELLE4" has a digit outside 0..3, so Load returns 4 without an
  // error.
  for (int type : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(type);
    TempFile temp("");
    {
      std::unique_ptr<SimpleFileResource> out(
          SimpleFileResource::Open(temp.path(), FileResource::kWrite));
      ASSERT_NE(out, nullptr);
      VoiceInfo(type).Save(out.get());
    }
    const std::string bytes = temp.Read();
    EXPECT_EQ(bytes, "VIRELLE" + std::to_string(type) + "\r\n");
    LogCapture log;
    std::unique_ptr<SimpleFileResource> in(
        SimpleFileResource::Open(temp.path(), FileResource::kRead));
    ASSERT_NE(in, nullptr);
    VoiceInfo info;
    EXPECT_EQ(info.Load(in.get()), type);
    EXPECT_TRUE(log.lines().empty());
  }
}

}  // namespace
}  // namespace tavo
}  // namespace speech
