#include "speech/tavo/engine/common/core/float_matrix.h"

#include <utility>

#include "gtest/gtest.h"

namespace speech {
namespace tavo {
namespace {

// A matrix of `cols` by `rows` whose cell (r, c) holds 10 * r + c + 1.
FloatMatrix Numbered(unsigned cols, unsigned rows) {
  FloatMatrix m;
  m.resize(cols, rows);
  for (unsigned r = 0; r < rows; ++r) {
    for (unsigned c = 0; c < cols; ++c) m(r, c) = 10.0f * r + c + 1;
  }
  return m;
}

TEST(FloatMatrixTest, FirstResizeGivesZeros) {
  FloatMatrix m;
  EXPECT_EQ(m.data(), nullptr);
  m.resize(4, 5);
  EXPECT_EQ(m.cols(), 4u);
  EXPECT_EQ(m.rows(), 5u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(m.data()[i], 0.0f) << i;
}

TEST(FloatMatrixTest, ResizeKeepsTheOverlap) {
  FloatMatrix m = Numbered(2, 3);
  EXPECT_EQ(m.data()[2 * 2 + 1], 22.0f);  // Row-major.
  m.resize(3, 2);
  ASSERT_EQ(m.cols(), 3u);
  ASSERT_EQ(m.rows(), 2u);
  const float expected[2][3] = {{1, 2, 0}, {11, 12, 0}};
  for (unsigned r = 0; r < 2; ++r) {
    for (unsigned c = 0; c < 3; ++c) EXPECT_EQ(m(r, c), expected[r][c]);
  }

  // Growing in both directions fills the new cells with 0.
  m.resize(4, 3);
  EXPECT_EQ(m(1, 1), 12.0f);
  EXPECT_EQ(m(1, 3), 0.0f);
  EXPECT_EQ(m(2, 0), 0.0f);

  // Down to nothing and back: every value is gone.
  m.resize(0, 3);
  m.resize(2, 2);
  EXPECT_EQ(m(0, 0), 0.0f);
}

TEST(FloatMatrixTest, SameShapeChangesNothing) {
  FloatMatrix m = Numbered(3, 2);
  const float* data = m.data();
  m.resize(3, 2);
  EXPECT_EQ(m.data(), data);
  EXPECT_EQ(m(1, 2), 13.0f);
}

TEST(FloatMatrixTest, CopiesAreDeepAndMovesEmptyTheSource) {
  FloatMatrix a = Numbered(2, 2);
  FloatMatrix b = a;
  b(0, 0) = -1;
  EXPECT_EQ(a(0, 0), 1.0f);
  a = b;
  EXPECT_EQ(a(0, 0), -1.0f);
  FloatMatrix c = std::move(a);
  EXPECT_EQ(c(1, 1), 12.0f);
  EXPECT_EQ(a.data(), nullptr);
  EXPECT_EQ(a.rows(), 0u);
  FloatMatrix empty;
  FloatMatrix empty_copy = empty;
  EXPECT_EQ(empty_copy.data(), nullptr);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
