/*
 * Tests the linear and natural-spline interpolators through InterpolatorBase, and the spline
 * coefficients through InterpolatorSplines directly. Interpolate is checked at points, between
 * them and beyond both ends, for slope continuity, for accuracy on a sampled sine, and for giving
 * the same value whatever order the queries come in. Refused set-ups are checked by their return
 * value, by a query answering 0, and by the single logged line. LogCapture records log output
 * during a test, and Summary() gives each line as "level message".
 */
#include <cmath>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/dsp/core/interpolator_linear.h"
#include "speech/tavo/engine/dsp/core/interpolator_splines.h"

namespace speech {
namespace tavo {
namespace sigmod {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

typedef InterpolatorBase<float, InterpolatorLinear<float> > Linear;
typedef InterpolatorBase<float, InterpolatorSplines<float> > Spline;

TEST(LinearInterpolatorTest, ValuesInsideAndBeyondTheEnds) {
  const std::vector<float> x = {0, 1}, y = {0, 10};
  Linear linear;
  ASSERT_TRUE(linear.Initialize(x, y));
  struct Case {
    float at, expected;
  };
  // Queries beyond the ends answer the end values: -3 gives 0 and 7 gives 10.
  for (const Case& c : {Case{0.5f, 5}, Case{-3, 0}, Case{7, 10}, Case{1, 10},
                        Case{0, 0}, Case{0.25f, 2.5f}}) {
    EXPECT_FLOAT_EQ(linear.Interpolate(c.at), c.expected) << c.at;
  }
}

TEST(LinearInterpolatorTest, OnePointAnswersItsValueAndReportsTheCache) {
  const float x = 2, y = 5;
  Linear linear;
  ASSERT_TRUE(linear.Initialize(&x, &y, 1));
  LogCapture log;
  EXPECT_EQ(linear.Interpolate(-1), 5);
  EXPECT_EQ(linear.Interpolate(9), 5);
  // With one point, each query answers its y value and logs one level-4 line, so the two queries
  // give two identical lines.
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 InterpolatorBase:Interpolate: CachedIndex_ out "
                          "of bounds [0, 0, -1]",
                          "4 InterpolatorBase:Interpolate: CachedIndex_ out "
                          "of bounds [0, 0, -1]"));
}

TEST(SplineInterpolatorTest, ThreeEvenPoints) {
  const std::vector<float> x = {0, 1, 2}, y = {0, 1, 0};
  Spline spline;
  ASSERT_TRUE(spline.Initialize(x, y));
  // Setup gives c = {0, -1.5, 0}, so segment 0 at t = 0.5 is 0.5·(1 + 0.5 − 0.125) = 0.6875. The
  // points are symmetric, so 1.5 gives the same value.
  EXPECT_FLOAT_EQ(spline.Interpolate(0.5f), 0.6875f);
  EXPECT_FLOAT_EQ(spline.Interpolate(1.5f), 0.6875f);
  EXPECT_FLOAT_EQ(spline.Interpolate(1), 1);
}

TEST(SplineInterpolatorTest, UnequalIntervals) {
  const std::vector<float> x = {0, 1, 3, 4}, y = {0, 1, 0, 2};
  InterpolatorSplines<float> kind;
  ASSERT_TRUE(kind.Setup(x.data(), y.data(), 4));
  // The gaps are h = {1, 2, 1}. Row 1 gives upper 1/3 and rhs −0.75. Row 2, after elimination, has
  // diagonal 16/3 and right side 9, so c[2] = 27/16 = 1.6875. Then c[1] = −0.75 − 1.6875/3 =
  // −1.3125.
  EXPECT_DOUBLE_EQ(kind.half_second_derivative(0), 0);
  EXPECT_DOUBLE_EQ(kind.half_second_derivative(1), -1.3125);
  EXPECT_DOUBLE_EQ(kind.half_second_derivative(2), 1.6875);
  EXPECT_DOUBLE_EQ(kind.half_second_derivative(3), 0);

  Spline spline;
  ASSERT_TRUE(spline.Initialize(x, y));
  // Segment 1 at t = 1, h = 2: 1 + (−0.5 + 0.625 − 0.8125) = 0.3125.
  EXPECT_FLOAT_EQ(spline.Interpolate(2), 0.3125f);
  // The slope is continuous at the inner points.
  struct Case {
    float at, slope;
  };
  // The expected slopes come from the segment-1 cubic: b = 0.125 at 1, and b + 4c[1] + 12d = 0.875
  // at 3.
  for (const Case& c : {Case{1, 0.125f}, Case{3, 0.875f}}) {
    // A one-sided difference with step d is off by about |c|·d, under 2e-3 here, which leaves room
    // for float rounding within 5e-3.
    const float d = 1e-3f;
    const float left =
        (spline.Interpolate(c.at) - spline.Interpolate(c.at - d)) / d;
    const float right =
        (spline.Interpolate(c.at + d) - spline.Interpolate(c.at)) / d;
    EXPECT_NEAR(left, c.slope, 5e-3) << c.at;
    EXPECT_NEAR(right, c.slope, 5e-3) << c.at;
  }
}

TEST(SplineInterpolatorTest, NaturalSplineThroughSineStaysClose) {
  // sin has second derivative 0 at 0 and 2 pi, like the natural spline.
  std::vector<float> x(50), y(50);
  for (int i = 0; i < 50; ++i) {
    x[i] = static_cast<float>(2 * M_PI * i / 49);
    y[i] = static_cast<float>(std::sin(x[i]));
  }
  Spline spline;
  // Fifty points span [0, 2π], and 1001 evenly spaced queries cover the same range.
  ASSERT_TRUE(spline.Initialize(x, y));
  double max_error = 0;
  for (int k = 0; k <= 1000; ++k) {
    const float at = static_cast<float>(2 * M_PI * k / 1000);
    max_error = std::max(
        max_error,
        std::abs(spline.Interpolate(at) - std::sin(static_cast<double>(at))));
  }
  EXPECT_LT(max_error, 1e-5);
}

template <typename Interpolator>
void CheckQueryOrderDoesNotMatter() {
  // The gaps cycle through 0.6, 0.6 and 0.3, so the points are uneven but strictly increasing. The
  // factor i % 5 makes every fifth y zero.
  std::vector<float> x(40), y(40);
  for (int i = 0; i < 40; ++i) {
    x[i] = i * 0.5f + (i % 3) * 0.1f;
    y[i] = std::cos(0.3f * i) * (i % 5);
  }
  std::vector<float> queries;
  // Queries run from −1.0 to 22.0 in steps of 0.2, past both ends of x (0 to 19.5).
  for (int k = -5; k <= 110; ++k) queries.push_back(k * 0.2f);
  Interpolator sweeping;
  ASSERT_TRUE(sweeping.Initialize(x, y));
  for (float q : queries) sweeping.Interpolate(q);  // Upward first.
  // The upward sweep leaves the interpolator's state at the top end. Each descending query is then
  // compared with a fresh interpolator.
  for (auto it = queries.rbegin(); it != queries.rend(); ++it) {
    Interpolator fresh;
    ASSERT_TRUE(fresh.Initialize(x, y));
    // Exact hits on a point may take either neighbouring segment: equal
    // within rounding.
    ASSERT_NEAR(sweeping.Interpolate(*it), fresh.Interpolate(*it), 1e-5) << *it;
  }
  // Jumps back and forth.
  for (int k = 0; k < 50; ++k) {
    // 37 and 115 share no factor, so the 50 queries are distinct, range from −1.0 to 21.8, and
    // jump back and forth.
    const float q = ((k * 37) % 115 - 5) * 0.2f;
    Interpolator fresh;
    ASSERT_TRUE(fresh.Initialize(x, y));
    ASSERT_NEAR(sweeping.Interpolate(q), fresh.Interpolate(q), 1e-5) << q;
  }
}

TEST(InterpolatorTest, QueryOrderDoesNotChangeValues) {
  CheckQueryOrderDoesNotMatter<Linear>();
  CheckQueryOrderDoesNotMatter<Spline>();
}

TEST(InterpolatorTest, RefusedSetUps) {
  // A NaN in x is refused like an out-of-order value, and the message prints it as nan.
  const float nan = std::nanf("");
  struct Case {
    std::vector<float> x, y;
    bool spline;
    std::string message;
  };
  const Case cases[] = {
      {{0, 1, 2},
       {0, 1},
       false,
       "InterpolatorBase::Initialize: xData size (3) != yData size (2)"},
      {{0, 1, 1},
       {0, 1, 2},
       false,
       "InterpolatorBase::Initialize: xData are not ordered or contain equal "
       "values (X[2] <= X[1]) (1.00000e+00 <= 1.00000e+00)"},
      {{0, 2, 1},
       {0, 1, 2},
       true,
       "InterpolatorBase::Initialize: xData are not ordered or contain equal "
       "values (X[2] <= X[1]) (1.00000e+00 <= 2.00000e+00)"},
      {{0, nan, 1},
       {0, 1, 2},
       false,
       "InterpolatorBase::Initialize: xData are not ordered or contain equal "
       "values (X[1] <= X[0]) (nan <= 0.00000e+00)"},
      {{}, {}, false, "InterpolatorBase::Initialize: no data points (0)"},
      {{}, {}, true, "InterpolatorBase::Initialize: no data points (0)"},
      {{0, 1.5f},
       {2, 3},
       true,
       "InterpolatorSplines: insufficient number of points (2) for splines "
       "interpolation. At least 3 are needed. x_data = { 0.000000 1.500000 }, "
       "y_data = { 2.000000 3.000000 }"},
  };
  // Each refused case must log exactly one level-4 line. The two-point spline case passes the base
  // checks and is refused by Setup.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    LogCapture log;
    bool ok;
    float value;
    if (c.spline) {
      Spline spline;
      ok = spline.Initialize(c.x, c.y);
      value = spline.Interpolate(0.5f);
    } else {
      Linear linear;
      ok = linear.Initialize(c.x, c.y);
      value = linear.Interpolate(0.5f);
    }
    EXPECT_FALSE(ok);
    // A query after a failed set-up reads nothing and answers 0.
    EXPECT_EQ(value, 0);
    EXPECT_THAT(log.Summary(), ElementsAre("4 " + c.message));
  }
}

TEST(InterpolatorTest, FailedReinitialisationForgetsTheOldPoints) {
  const std::vector<float> x = {0, 1, 2}, y = {0, 1, 0};
  const std::vector<float> bad_x = {0, 0}, bad_y = {1, 1};
  Spline spline;
  ASSERT_TRUE(spline.Initialize(x, y));
  LogCapture log;
  // Equal x values refuse the new points, and the earlier ones are not kept either. The state
  // afterwards answers 0, like an interpolator that was never set up.
  EXPECT_FALSE(spline.Initialize(bad_x, bad_y));
  EXPECT_FALSE(spline.initialized());
  EXPECT_EQ(spline.Interpolate(1), 0);
  Linear never_set_up;
  EXPECT_EQ(never_set_up.Interpolate(1), 0);
  // A good Initialize after the refusal works again.
  ASSERT_TRUE(spline.Initialize(x, y));
  EXPECT_FLOAT_EQ(spline.Interpolate(0.5f), 0.6875f);
}

}  // namespace
}  // namespace sigmod
}  // namespace tavo
}  // namespace speech
