/*
 * Tests LevinsonDurbin and the lattice filters. LevinsonDurbin is checked on the exact
 * autocorrelation of an AR(2) process, on white noise, at order one and on degenerate inputs. The
 * float vector filter is compared with a direct-form all-pole filter built from the same
 * LevinsonDurbin run, and checked for block splitting, in-place use, the gain ramp and refused
 * calls. The double pointer filter is compared with a textbook lattice that recomputes its
 * coefficients for every sample. A short Copy test ends the file. Noise comes from fixed seeds, so
 * every run sees the same signals.
 */
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/dsp/core/artool.h"
#include "speech/tavo/engine/dsp/core/lattice_filter.h"

namespace speech {
namespace tavo {
namespace sigmod {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Exact autocorrelation (r[0] = 1) of the AR(2) process
// y[n] + a1 y[n-1] + a2 y[n-2] = e[n], by its Yule-Walker recursion.
template <typename T>
std::vector<T> Ar2Autocorrelation(double a1, double a2, int lags) {
  std::vector<double> r(lags + 1);
  r[0] = 1;
  // Lag 1 of the Yule-Walker equations, r1 + a1 + a2·r1 = 0, gives r1 = −a1/(1 + a2). Example: a1
  // = −0.9 and a2 = 0.5 give r1 = 0.6 and r2 = 0.9·0.6 − 0.5 = 0.04.
  r[1] = -a1 / (1 + a2);
  for (int j = 2; j <= lags; ++j) r[j] = -a1 * r[j - 1] - a2 * r[j - 2];
  return std::vector<T>(r.begin(), r.end());
}

template <typename T>
void CheckAr2(double tolerance) {
  const double a1 = -0.9, a2 = 0.5;
  const std::vector<T> r = Ar2Autocorrelation<T>(a1, a2, 4);
  // The sentinel 7 in every slot shows that LevinsonDurbin writes all order+1 predictor and order
  // reflection values.
  std::vector<T> a(5, T(7)), k(4, T(7));
  LogCapture log;
  EXPECT_TRUE(LevinsonDurbin<T>(4, r.data(), a.data(), k.data()));
  EXPECT_THAT(log.lines(), IsEmpty());
  const double expected_a[] = {1, a1, a2, 0, 0};
  // The process is exactly AR(2), so orders 3 and 4 add nothing and their terms are 0. k[0] =
  // a1/(1 + a2) = −0.6 = −r1/r0, which fixes the sign convention.
  const double expected_k[] = {a1 / (1 + a2), a2, 0, 0};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(a[i], expected_a[i], tolerance) << i;
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(k[i], expected_k[i], tolerance) << i;
}

TEST(LevinsonDurbinTest, RecoversAnAr2Process) {
  CheckAr2<double>(1e-12);
  CheckAr2<float>(1e-5);
}

TEST(LevinsonDurbinTest, WhiteNoiseAndOrderOne) {
  const double white[] = {2, 0, 0, 0};
  double a[4], k[3];
  LogCapture log;
  EXPECT_TRUE(LevinsonDurbin(3, white, a, k));
  // Zero correlation past lag 0 gives zero reflections and the pass-through predictor.
  EXPECT_THAT(a, ElementsAre(1, 0, 0, 0));
  EXPECT_THAT(k, ElementsAre(0, 0, 0));
  const double r[] = {4, 1};
  EXPECT_TRUE(LevinsonDurbin(1, r, a, k));
  // At order one, k = −r1/r0 = −1/4, and a[1] equals it.
  EXPECT_EQ(a[1], -0.25);
  EXPECT_EQ(k[0], -0.25);
  EXPECT_THAT(log.lines(), IsEmpty());
}

TEST(LevinsonDurbinTest, DegenerateInputs) {
  LogCapture log;
  // Zero energy: one warning and the pass-through predictor.
  const float silent[] = {0, 0.5f, 0.25f};
  float a[3] = {9, 9, 9}, k[2] = {9, 9};
  // r[0] = 0 returns false with one level-3 warning, and still writes the pass-through predictor
  // over the sentinels.
  EXPECT_FALSE(LevinsonDurbin(2, silent, a, k));
  EXPECT_THAT(a, ElementsAre(1, 0, 0));
  EXPECT_THAT(k, ElementsAre(0, 0));
  EXPECT_THAT(log.Summary(), ElementsAre("3 LevinsonDurbin: zero energy"));
  log.Clear();

  // A perfectly predictable signal: the error vanishes after step 0 and the
  // rest stays 0 instead of dividing by it.
  const double constant[] = {1, 1, 1, 1};
  double da[4] = {9, 9, 9, 9}, dk[3] = {9, 9, 9};
  // All-ones correlation gives k[0] = −1, which leaves no error energy after the first step. The
  // call returns false and writes zeros for the rest.
  EXPECT_FALSE(LevinsonDurbin(3, constant, da, dk));
  EXPECT_THAT(da, ElementsAre(1, -1, 0, 0));
  EXPECT_THAT(dk, ElementsAre(-1, 0, 0));
  EXPECT_THAT(log.Summary(),
              ElementsAre("3 LevinsonDurbin: prediction error vanished at "
                          "step 1"));

  // Order below 1 writes nothing.
  double untouched[2] = {9, 9};
  // Order 0 returns false and leaves both output arrays as they were.
  EXPECT_FALSE(LevinsonDurbin(0, constant, untouched, untouched + 1));
  EXPECT_THAT(untouched, ElementsAre(9, 9));
}

std::vector<float> Noise(int n, unsigned seed) {
  std::mt19937 engine(seed);
  // Samples are uniform in [−1, 1).
  std::uniform_real_distribution<float> uniform(-1, 1);
  std::vector<float> x(n);
  for (float& v : x) v = uniform(engine);
  return x;
}

// Reflection and predictor coefficients of a stable order-4 filter.
void StableFilter(std::vector<float>* a, std::vector<float>* k) {
  const std::vector<float> r = {1.0f, 0.8f, 0.5f, 0.2f, 0.05f};
  a->assign(5, 0);
  k->assign(4, 0);
  // ASSERT_TRUE in a void helper only leaves the helper, so the calling test goes on with whatever
  // a and k hold.
  ASSERT_TRUE(LevinsonDurbin(4, r.data(), a->data(), k->data()));
}

TEST(FloatLatticeTest, FixedCoefficientsEqualDirectFormAllPole) {
  std::vector<float> a, k;
  StableFilter(&a, &k);
  const std::vector<float> x = Noise(500, 1);
  std::vector<float> y(500), state;
  // Equal k_start and k_end with unit gains make a fixed-coefficient lattice. Its output must
  // match the direct form built from the predictor of the same LevinsonDurbin run.
  ASSERT_TRUE(AutoRegressiveVariableLatticeFilter(x, 0, 499, 1.0f, 1.0f, k, k,
                                                  &state, &y));
  // y[n] = x[n] - sum a[i] y[n-i].
  std::vector<double> direct(500);
  for (int n = 0; n < 500; ++n) {
    double v = x[n];
    // Terms before the first sample are left out, which matches the all-zero starting state.
    for (int i = 1; i <= 4 && i <= n; ++i) v -= a[i] * direct[n - i];
    direct[n] = v;
    ASSERT_NEAR(y[n], direct[n], 1e-4) << n;
  }
  // The state ends with the last output.
  ASSERT_EQ(state.size(), 4u);
  // After the block, the last state slot holds the last output, exactly.
  EXPECT_EQ(state[3], y[499]);
}

TEST(FloatLatticeTest, BlocksSharingAStateEqualOneBlock) {
  std::vector<float> a, k_start, k_end;
  StableFilter(&a, &k_start);
  k_end = {0.1f, -0.2f, 0.05f, 0.0f};
  const std::vector<float> x = Noise(300, 2);
  // One block with fixed coefficients against two blocks.
  std::vector<float> whole(300), split(300), state_whole, state_split;
  ASSERT_TRUE(AutoRegressiveVariableLatticeFilter(
      x, 0, 299, 0.5f, 0.5f, k_start, k_start, &state_whole, &whole));
  // The coefficients are fixed, so delta is zero and splitting the block at 120/121 cannot change
  // the coefficient path. The outputs and states must therefore be bit-equal. With moving
  // coefficients each block restarts its own ramp, so a split would differ.
  ASSERT_TRUE(AutoRegressiveVariableLatticeFilter(
      x, 0, 120, 0.5f, 0.5f, k_start, k_start, &state_split, &split));
  ASSERT_TRUE(AutoRegressiveVariableLatticeFilter(
      x, 121, 299, 0.5f, 0.5f, k_start, k_start, &state_split, &split));
  EXPECT_THAT(split, ElementsAreArray(whole));
  EXPECT_THAT(state_split, ElementsAreArray(state_whole));
  // In place, with moving coefficients, equals a separate output.
  std::vector<float> out(300), in_place = x, s1, s2;
  // The gain ramps from 1 to 2 over 240 steps while the coefficients move. The in-place run must
  // equal the separate-output run sample for sample.
  ASSERT_TRUE(AutoRegressiveVariableLatticeFilter(x, 10, 250, 1.0f, 2.0f,
                                                  k_start, k_end, &s1, &out));
  ASSERT_TRUE(AutoRegressiveVariableLatticeFilter(
      in_place, 10, 250, 1.0f, 2.0f, k_start, k_end, &s2, &in_place));
  for (int t = 10; t <= 250; ++t) ASSERT_EQ(in_place[t], out[t]) << t;
  // Samples just outside [start, end] are left untouched.
  EXPECT_EQ(in_place[9], x[9]);
  EXPECT_EQ(in_place[251], x[251]);
}

TEST(FloatLatticeTest, ZeroCoefficientsFollowTheGainRampAndDelayLine) {
  const std::vector<float> zeros(3, 0.0f);
  const std::vector<float> x = {1, 2, 3, 4, 5};
  std::vector<float> y(5, -1.0f), state = {7};  // Resized, leading value kept.
  // With zero coefficients Step passes f = u through and shifts the state down, so the state
  // becomes a delay line. The state {7} is padded to {7, 0, 0} and then shifted out, ending with
  // the last three outputs.
  ASSERT_TRUE(AutoRegressiveVariableLatticeFilter(x, 0, 4, 1.0f, 2.0f, zeros,
                                                  zeros, &state, &y));
  // Gains 1, 1.25, 1.5, 1.75, 2.
  EXPECT_THAT(y, ElementsAre(1.0f, 2.5f, 4.5f, 7.0f, 10.0f));
  EXPECT_THAT(state, ElementsAre(4.5f, 7.0f, 10.0f));

  // Start equal to end: one sample with k_start and gain_start; a state of
  // another size keeps its leading values.
  std::vector<float> k = {0.5f, 0.0f};
  std::vector<float> k_end = {-0.5f, 0.3f};
  std::vector<float> one(5, -1.0f), s = {0.0f, 2.0f, 9.0f};
  // The three-value state {0, 2, 9} is cut to {0, 2}. start == end uses gain 3 and k_start only,
  // so k_end has no effect.
  ASSERT_TRUE(AutoRegressiveVariableLatticeFilter(x, 2, 2, 3.0f, 8.0f, k, k_end,
                                                  &s, &one));
  // f = 3*3 - k[1]*s[0] - k[0]*s[1] = 9 - 0 - 0.5*2 = 8.
  EXPECT_THAT(one, ElementsAre(-1.0f, -1.0f, 8.0f, -1.0f, -1.0f));
  // s[0] = s[1] + k[0] f = 2 + 0.5*8; s[1] = f.
  EXPECT_THAT(s, ElementsAre(6.0f, 8.0f));
}

TEST(FloatLatticeTest, RefusedCallsChangeNothing) {
  const std::vector<float> k2(2, 0.1f), k3(3, 0.1f);
  const std::vector<float> x(10, 1.0f);
  struct Case {
    int start, end;
    const std::vector<float>* k_end;
    size_t y_size;
    std::string message;
  };
  // The cases are, in order: unequal coefficient sizes, end before start, end == x.size(), end
  // past a short y, a negative start, and end past x with y long enough.
  const Case cases[] = {
      {0, 5, &k3, 10, "Reflection coefficients have different sizes (2 != 3)"},
      {5, 4, &k2, 10,
       "incorrect start/end sample indices (5, 4, respectively)"},
      {0, 10, &k2, 10,
       "incorrect start/end sample indices (0, 10, respectively)"},
      {0, 6, &k2, 5, "incorrect start/end sample indices (0, 6, respectively)"},
      {-1, 3, &k2, 10,
       "incorrect start/end sample indices (-1, 3, respectively)"},
      {0, 12, &k2, 20,
       "incorrect start/end sample indices (0, 12, respectively)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<float> y(c.y_size, 5.0f), state = {3.0f};
    LogCapture log;
    EXPECT_FALSE(AutoRegressiveVariableLatticeFilter(
        x, c.start, c.end, 1.0f, 1.0f, k2, *c.k_end, &state, &y));
    EXPECT_THAT(log.Summary(), ElementsAre("4 " + c.message));
    // A refusal must leave y and the one-value state as they were, without resizing the state.
    EXPECT_EQ(y, std::vector<float>(c.y_size, 5.0f));
    EXPECT_THAT(state, ElementsAre(3.0f));
  }
}

// A textbook lattice with the coefficients recomputed for every sample:
// f_p = x; f_m = f_(m+1) - k_m b_m(n-1); b_(m+1)(n) = b_m(n-1) + k_m f_m;
// y = f_0 = b_0(n).
TEST(DoubleLatticeTest, MovingCoefficientsFollowTheLinearRamp) {
  // Sixteen coefficients, and 400 samples per block.
  const int order = 16, n = 400;
  std::vector<double> k_start(order), k_end(order);
  for (int j = 0; j < order; ++j) {
    k_start[j] = 0.6 * std::sin(0.7 * j + 0.3) / (1 + 0.2 * j);
    k_end[j] = -0.5 * std::cos(0.4 * j) / (1 + 0.1 * j);
  }
  const std::vector<float> noise = Noise(2 * n, 3);
  std::vector<double> x(noise.begin(), noise.end());
  std::vector<double> y(2 * n), state(order, 0.0);
  // The first block ramps from k_start to k_end. The second starts from the state left by the
  // first and ramps back.
  ASSERT_TRUE(AutoRegressiveVariableLatticeFilter(x.data(), n, k_start.data(),
                                                  k_end.data(), order,
                                                  state.data(), y.data()));
  // A second block continues from the state, ramping back.
  ASSERT_TRUE(AutoRegressiveVariableLatticeFilter(x.data() + n, n, k_end.data(),
                                                  k_start.data(), order,
                                                  state.data(), y.data() + n));

  std::vector<double> b(order + 1, 0.0), f(order + 1);
  for (int t = 0; t < 2 * n; ++t) {
    const int i = t % n;
    const std::vector<double>& from = t < n ? k_start : k_end;
    const std::vector<double>& to = t < n ? k_end : k_start;
    std::vector<double> km(order);
    for (int m = 0; m < order; ++m) {
      // The reference computes each coefficient directly from i/(n−1). Agreement within 1e-9
      // therefore also bounds the drift of the filter's repeated additions.
      km[m] = from[m] + i * (to[m] - from[m]) / (n - 1);
    }
    f[order] = x[t];
    // Each f[m] uses the backward errors of the previous sample. b keeps its values across the
    // block boundary, like the shared state.
    for (int m = order - 1; m >= 0; --m) f[m] = f[m + 1] - km[m] * b[m];
    // Going down from the top stage, b[m] is read before the next iteration overwrites it. Going
    // up would use values from the current sample.
    for (int m = order - 1; m >= 0; --m) b[m + 1] = b[m] + km[m] * f[m];
    b[0] = f[0];
    ASSERT_NEAR(y[t], f[0], 1e-9) << t;
  }
  // The state holds the backward errors, highest stage first.
  for (int m = 0; m < order; ++m) EXPECT_NEAR(state[m], b[order - 1 - m], 1e-9);
}

TEST(DoubleLatticeTest, SingleSampleAndEmptyBlocks) {
  const double k_start[] = {0.5, 0.25}, k_end[] = {-0.5, 0.0};
  double state[2] = {1.0, 2.0};
  const double x[] = {3.0};
  double y[1] = {0.0};
  // One sample has no step, so k_start is used: f = 3 − 0.25·1 − 0.5·2 = 1.75.
  ASSERT_TRUE(
      AutoRegressiveVariableLatticeFilter(x, 1, k_start, k_end, 2, state, y));
  // f = 3 - 0.25*1 - 0.5*2 = 1.75.
  EXPECT_DOUBLE_EQ(y[0], 1.75);
  // n = 0 returns true and leaves y unchanged.
  EXPECT_TRUE(
      AutoRegressiveVariableLatticeFilter(x, 0, k_start, k_end, 2, state, y));
  EXPECT_DOUBLE_EQ(y[0], 1.75);
}

TEST(CopyTest, ReplacesTheTarget) {
  std::vector<float> to = {9, 9, 9, 9};
  // Copy shrinks the target to the source's size. Copying a vector onto itself leaves it as it
  // was.
  Copy({1, 2}, &to);
  EXPECT_THAT(to, ElementsAre(1, 2));
  Copy(to, &to);
  EXPECT_THAT(to, ElementsAre(1, 2));
}

}  // namespace
}  // namespace sigmod
}  // namespace tavo
}  // namespace speech
