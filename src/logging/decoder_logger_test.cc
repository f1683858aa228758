/*
 * Captures standard error to check the exact line each logging form writes. The tests cover VLOG
 * gating by FLAGS_v, silent passing checks, and the exit status and text of fatal lines. They also
 * check that each comparison operand is evaluated only once.
 */
#include "logging/decoder_logger.h"

#include <string>

#include "gtest/gtest.h"

namespace {

// Uses the gtest capture helpers, so everything body writes to standard error is returned as one
// string.
std::string CaptureStderr(void (*body)()) {
  testing::internal::CaptureStderr();
  body();
  return testing::internal::GetCapturedStderr();
}

TEST(DecoderLoggerTest, PlainLinesAreWrittenToStderrAndContinue) {
  EXPECT_EQ(CaptureStderr([] {
              LOG(ERROR) << "SymbolTable::ReadText: Can't open file "
                         << "x.syms";
            }),
            "ERROR: SymbolTable::ReadText: Can't open file x.syms\n");
  EXPECT_EQ(CaptureStderr([] { LOG(WARNING) << 3 << ' ' << 2.5; }),
            "WARNING: 3 2.5\n");
}

int evaluated = 0;
int Touch() { return ++evaluated; }

TEST(DecoderLoggerTest, VerboseLinesAreGatedByFlagAndNotEvaluated) {
  // The rest of the test relies on FLAGS_v starting at 0.
  ASSERT_EQ(FLAGS_v, 0);
  evaluated = 0;
  EXPECT_EQ(CaptureStderr([] {
              for (int level : {1, 2, 3, 5}) VLOG(level) << Touch();
            }),
            "");
  // Below the level, VLOG's conditional operator takes the (void)0 branch, so the streamed
  // expression and Touch() are never evaluated.
  EXPECT_EQ(evaluated, 0);
  FLAGS_v = 2;
  EXPECT_EQ(CaptureStderr([] {
              VLOG(2) << "two";
              VLOG(3) << "three";
            }),
            "INFO: two\n");
  // Puts the flag back so that later tests see level 0 again.
  FLAGS_v = 0;
}

TEST(DecoderLoggerTest, PassingChecksWriteNothing) {
  EXPECT_EQ(CaptureStderr([] {
              int size = 3;
              CHECK(size == 3) << "never";
              CHECK_EQ(size, 3);
              CHECK_LE(size, 4);
              CHECK_GE(size, 3);
              CHECK_LT(size, 4);
              CHECK_GT(size, 2);
            }),
            "");
}

TEST(DecoderLoggerDeathTest, FatalLineExitsWithStatusOne) {
  EXPECT_EXIT(LOG(FATAL) << "boom", testing::ExitedWithCode(1),
              "^FATAL: boom\n$");
}

TEST(DecoderLoggerDeathTest, FailedCheckNamesTheCondition) {
  bool ok = false;
  EXPECT_EXIT(CHECK(ok) << ": ShrunkArray raw input too big",
              testing::ExitedWithCode(1),
              "^FATAL: Check failed: ok: ShrunkArray raw input too big\n$");
}

TEST(DecoderLoggerDeathTest, FailedComparisonShowsBothValues) {
  int positions_ = -1;
  // The failure text is the source text of the operands, then a space, then their values:
  // "positions_>=0 -1>=0".
  EXPECT_EXIT(CHECK_GE(positions_, 0), testing::ExitedWithCode(1),
              "^FATAL: Check failed: positions_>=0 -1>=0\n$");
  int size = 9, cache_size_ = 4;
  EXPECT_EXIT(CHECK_LE(size, cache_size_), testing::ExitedWithCode(1),
              "Check failed: size<=cache_size_ 9<=4");
}

TEST(DecoderLoggerTest, ComparisonOperandsAreEvaluatedOnce) {
  int calls = 0;
  auto next = [&calls] { return ++calls; };
  // The while condition of CHECK_EQ evaluates each operand once. A second evaluation would leave
  // calls at 2.
  CHECK_EQ(next(), 1);
  EXPECT_EQ(calls, 1);
}

}  // namespace
