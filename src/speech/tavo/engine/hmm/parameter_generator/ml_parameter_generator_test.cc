/*
 * Tests whole-utterance parameter generation end to end through MlParameterStream and
 * MlParameterGenerator::Run. StreamFixture sizes a caller-owned buffer, initializes a stream over
 * it and writes means and precisions cell by cell. Each test then runs the generator and reads the
 * static output. The cases cover exact solutions for static-only and delta windows, each rejected
 * input, and the GV path: variance scaling, refinement steps, the frame mask, the blend weight and
 * flat trajectories.
 */
#include "speech/tavo/engine/hmm/parameter_generator/ml_parameter_generator.h"

#include <cmath>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/bit_vector.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/hmm/core/dynamic_window.h"
#include "speech/tavo/engine/hmm/core/gv_model.h"
#include "speech/tavo/engine/hmm/parameter_generator/ml_parameter_stream.h"
#include "speech/tavo/engine/hmm/parameter_generator/windows_for_test.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

// A stream of T frames and M dimensions over `windows`, its buffer owned.
class StreamFixture {
 public:
  // dim is set to dims times the window count so Initialize's size check passes. The buffer
  // includes the GV part only when a model is given. ok keeps Initialize's result, so each test
  // asserts it before it touches the views.
  StreamFixture(const DynamicWindow* windows, int frames, int dims, int band,
                const gv::Model* gv = nullptr) {
    stream.windows = windows;
    stream.num_frames = frames;
    stream.static_dim = dims;
    stream.dim = dims * windows->num_windows;
    stream.band_width = band;
    buffer.resize(stream.BufferFloats(gv != nullptr));
    ok = stream.Initialize(buffer.data(), gv);
  }
  // The column d * M + m follows the stream's row layout. With M = 2, window 1 and dimension 0
  // land in column 2.
  void Set(int t, int d, int m, float mean, float precision) {
    stream.means[t][d * stream.static_dim + m] = mean;
    stream.precisions[t][d * stream.static_dim + m] = precision;
  }
  std::vector<float> Column(int m) const {
    std::vector<float> out;
    for (int t = 0; t < stream.num_frames; ++t)
      out.push_back(stream.output[t][m]);
    return out;
  }

  MlParameterStream stream;
  std::vector<float> buffer;
  bool ok = false;
};

// Population variance: it divides by the count, not the count minus one.
float Variance(const std::vector<float>& x) {
  float mean = 0.0f;
  for (float v : x) mean += v;
  mean /= x.size();
  float var = 0.0f;
  for (float v : x) var += (v - mean) * (v - mean);
  return var / x.size();
}

// With only the static window, each frame's equation is p * c = p * mean, so the output equals the
// mean whatever the precision, 2 or 0.1.
TEST(MlParameterGeneratorTest, StaticWindowGivesTheMeans) {
  const DynamicWindow windows = Windows({{1.0f}});
  StreamFixture f(&windows, 5, 2, 1);
  ASSERT_TRUE(f.ok);
  for (int t = 0; t < 5; ++t) {
    f.Set(t, 0, 0, 0.5f * t, 2.0f);
    f.Set(t, 0, 1, -1.0f * t, 0.1f);
  }
  ASSERT_TRUE(MlParameterGenerator().Run(&f.stream, false, false, nullptr));
  for (int t = 0; t < 5; ++t) {
    EXPECT_FLOAT_EQ(0.5f * t, f.stream.output[t][0]);
    EXPECT_FLOAT_EQ(-1.0f * t, f.stream.output[t][1]);
  }
}

TEST(MlParameterGeneratorTest, HandSolvedDeltaSystem) {
  // Static means 1, 2, 3 and zero deltas, all precisions 1: the normal
  // equations [[1.25, 0, -0.25], [0, 1.5, 0], [-0.25, 0, 1.25]] c = (1, 2, 3)
  // give c = (4/3, 4/3, 8/3).
  const DynamicWindow windows = Windows({{1.0f}, {-0.5f, 0.0f, 0.5f}});
  StreamFixture f(&windows, 3, 1, 3);
  ASSERT_TRUE(f.ok);
  for (int t = 0; t < 3; ++t) {
    f.Set(t, 0, 0, t + 1.0f, 1.0f);
    f.Set(t, 1, 0, 0.0f, 1.0f);
  }
  ASSERT_TRUE(MlParameterGenerator().Run(&f.stream, false, false, nullptr));
  EXPECT_NEAR(4.0f / 3, f.stream.output[0][0], 1e-5f);
  EXPECT_NEAR(4.0f / 3, f.stream.output[1][0], 1e-5f);
  EXPECT_NEAR(8.0f / 3, f.stream.output[2][0], 1e-5f);
}

TEST(MlParameterGeneratorTest, EvenWindowReadsNothingOutside) {
  // A two-coefficient window (offsets -1, 0) as a backward difference.
  const DynamicWindow windows = Windows({{1.0f}, {-1.0f, 1.0f}});
  // A band width of 2 holds the main diagonal and the one off-diagonal that a two-tap window
  // creates.
  StreamFixture f(&windows, 4, 1, 2);
  ASSERT_TRUE(f.ok);
  for (int t = 0; t < 4; ++t) {
    f.Set(t, 0, 0, 1.0f, 1.0f);
    f.Set(t, 1, 0, 0.0f, 1.0f);
  }
  ASSERT_TRUE(MlParameterGenerator().Run(&f.stream, false, false, nullptr));
  for (int t = 0; t < 4; ++t) EXPECT_TRUE(std::isfinite(f.stream.output[t][0]));
}

// Each case corrupts frame 1 only. Only the zero-precision case pins the message: with the static
// window alone, that frame's diagonal is exactly 0.
TEST(MlParameterGeneratorTest, Failures) {
  const DynamicWindow windows = Windows({{1.0f}});
  struct Case {
    float precision;
    float mean;
    const char* error;
  } cases[] = {
      {0.0f, 1.0f, "Matrix not positive definite (0.000000 <= 0.0)"},
      {-1.0f, 1.0f, nullptr},
      {std::nanf(""), 1.0f, nullptr},
      {1.0f, INFINITY, nullptr},
  };
  for (const Case& c : cases) {
    StreamFixture f(&windows, 3, 1, 1);
    ASSERT_TRUE(f.ok);
    for (int t = 0; t < 3; ++t) f.Set(t, 0, 0, 1.0f, 1.0f);
    f.Set(1, 0, 0, c.mean, c.precision);
    LogCapture log;
    EXPECT_FALSE(MlParameterGenerator().Run(&f.stream, false, false, nullptr));
    // Exactly one line: Run stops at the first error it logs.
    ASSERT_EQ(1u, log.lines().size());
    if (c.error != nullptr) {
      EXPECT_EQ(c.error, log.lines()[0].text);
    }
  }
  LogCapture log;
  // Zero frames are rejected inside Initialize, before any generation.
  StreamFixture empty(&windows, 0, 1, 1);
  EXPECT_FALSE(empty.ok);
  StreamFixture band(&windows, 2, 1, 1);
  // The band width is cleared after a successful Initialize, so the rejection must come from Run's
  // own check.
  band.stream.band_width = 0;
  EXPECT_FALSE(MlParameterGenerator().Run(&band.stream, false, false, nullptr));
  EXPECT_EQ("bad band diagonal width (0)", log.lines().back().text);
  StreamFixture mismatch(&windows, 2, 1, 1);
  // A dim of 3 disagrees with 1 window x 1 dimension. The spare 100-float buffer shows that the
  // size check, not the buffer, causes the failure.
  mismatch.stream.dim = 3;
  std::vector<float> buffer(100);
  EXPECT_FALSE(mismatch.stream.Initialize(buffer.data(), nullptr));
}

// Both fixtures get the same input. ml_ is the plain ML reference and gv_stream_ runs with GV. The
// model's target variance is 4 in each dimension, with a variance of 0.01 on that target.
class GvTest : public ::testing::Test {
 protected:
  static constexpr int kFrames = 40;
  static gv::Model Gv() {
    gv::Model gv;
    gv.dimension = 2;
    gv.mean = {4.0, 4.0};
    gv.variance = {0.01, 0.01};
    return gv;
  }
  // Generates a slow sine of small amplitude in both dimensions: the plain
  // ML trajectory into ml_, then with GV (`steps` refinement steps, blend
  // weight `weight`) into gv_stream_.
  void Generate(bool gv_on_first, int steps, float weight,
                const BitVector* mask) {
    for (StreamFixture* f : {&ml_, &gv_stream_}) {
      ASSERT_TRUE(f->ok);
      for (int t = 0; t < kFrames; ++t) {
        for (int m = 0; m < 2; ++m) {
          // A sine of amplitude 0.5 has a spread far below the target variance of 4, so the GV has
          // to widen the trajectory.
          f->Set(t, 0, m, 0.5f * std::sin(0.3f * t), 1.0f);
          f->Set(t, 1, m, 0.0f, 4.0f);
        }
      }
    }
    gv_stream_.stream.gv_max_steps = steps;
    gv_stream_.stream.gv_weight = weight;
    // The reference run has use_gv false, so gv_on_first has no effect on it.
    ASSERT_TRUE(MlParameterGenerator().Run(&ml_.stream, false, true, nullptr));
    ASSERT_TRUE(MlParameterGenerator().Run(&gv_stream_.stream, true,
                                           gv_on_first, mask));
  }

  DynamicWindow windows_ = Windows({{1.0f}, {-0.5f, 0.0f, 0.5f}});
  gv::Model gv_ = Gv();
  StreamFixture ml_{&windows_, kFrames, 2, 3, &gv_};
  StreamFixture gv_stream_{&windows_, kFrames, 2, 3, &gv_};
};

TEST_F(GvTest, ScalingOnlyWithoutSteps) {
  Generate(/*gv_on_first=*/false, /*steps=*/0, 1.0f, nullptr);
  // Dimension 0 is exempt; dimension 1 gets exactly the GV variance.
  EXPECT_EQ(ml_.Column(0), gv_stream_.Column(0));
  EXPECT_NEAR(4.0f, Variance(gv_stream_.Column(1)), 1e-3f);
  // The mean is kept.
  float ml_mean = 0.0f;
  float gv_mean = 0.0f;
  for (int t = 0; t < kFrames; ++t) {
    ml_mean += ml_.stream.output[t][1];
    gv_mean += gv_stream_.stream.output[t][1];
  }
  // Scaling about the trajectory's mean leaves the sum over frames unchanged.
  EXPECT_NEAR(ml_mean, gv_mean, 1e-3f);
}

TEST_F(GvTest, RefinementMovesTheVarianceTowardsTheGv) {
  Generate(/*gv_on_first=*/true, /*steps=*/25, 1.0f, nullptr);
  const float before = std::fabs(Variance(ml_.Column(1)) - 4.0f);
  const float after = std::fabs(Variance(gv_stream_.Column(1)) - 4.0f);
  // The refined trajectory must end at least four times closer to the target variance than the
  // plain ML one.
  EXPECT_LT(after, 0.25f * before);
  for (float v : gv_stream_.Column(1)) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(GvTest, MaskAndWeight) {
  // Every frame is marked except frame 3, which must keep the plain ML value.
  BitVector mask(kFrames, true);
  mask.assign(3, false);
  Generate(/*gv_on_first=*/true, /*steps=*/0, 0.5f, &mask);
  EXPECT_EQ(ml_.stream.output[3][1], gv_stream_.stream.output[3][1]);
  // Half way from the ML value to the variance-scaled one.
  const float c = ml_.stream.output[4][1];
  EXPECT_NE(c, gv_stream_.stream.output[4][1]);
  // Generate rewrites every mean and precision before each run, so the three runs are independent.
  // The weight-1 run supplies the fully scaled value.
  Generate(/*gv_on_first=*/true, /*steps=*/0, 1.0f, &mask);
  const float full = gv_stream_.stream.output[4][1];
  Generate(/*gv_on_first=*/true, /*steps=*/0, 0.5f, &mask);
  // The blend is linear: c + w * (full - c), with w = 0.5.
  EXPECT_NEAR(c + 0.5f * (full - c), gv_stream_.stream.output[4][1], 1e-5f);
}

// Constant means give a trajectory of zero variance. There is nothing to scale, so even with 5
// refinement steps every output stays exactly 1.
TEST_F(GvTest, FlatTrajectoryKeepsTheMlValues) {
  const DynamicWindow static_only = Windows({{1.0f}});
  StreamFixture f(&static_only, kFrames, 2, 1, &gv_);
  ASSERT_TRUE(f.ok);
  for (int t = 0; t < kFrames; ++t) {
    for (int m = 0; m < 2; ++m) f.Set(t, 0, m, 1.0f, 1.0f);
  }
  f.stream.gv_max_steps = 5;
  ASSERT_TRUE(MlParameterGenerator().Run(&f.stream, true, true, nullptr));
  for (float v : f.Column(1)) EXPECT_EQ(1.0f, v);
}

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
