/*
 * Checks ApplyTransformCmllr against hand-worked means and variances, the matrix helpers it
 * multiplies and inverts with, regression class keys, and model setup that adapts densities
 * through a speaker's transforms. Transform turns nested float lists into a LinearTransformProto,
 * and most tests loop over the accurate flag so one expectation covers both variance paths. The
 * fixture pairs a voice whose regression classes map model keys to class numbers with a transform
 * set of one transform and three class entries, so look-ups can succeed, name a transform that
 * does not exist, or fall past the entries.
 */
#include <cmath>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/hmm/core/model.h"
#include "speech/tavo/engine/hmm/core/regression_class_mapping.h"
#include "speech/tavo/engine/hmm/core/synthesis_control_params.h"
#include "speech/tavo/engine/hmm/core/transform_math-inl.h"
#include "speech/tavo/engine/hmm/math/matrix_ops.h"
#include "speech/tavo/engine/hmm/pdf_pools/standard_pdf_pools.h"
#include "speech/tavo/engine/hmm/testing/voice_builder.h"
#include "speech/tavo/public/linear_transform.pb.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

// Each inner list becomes one block, read row-major with element (i, j) at i * d + j, followed by
// the bias; nothing is checked here, so tests can build transforms that do not fit.
LinearTransformProto Transform(const std::vector<std::vector<float>>& blocks,
                               const std::vector<float>& bias) {
  LinearTransformProto t;
  for (const auto& block : blocks) {
    auto* b = t.add_blocks();
    for (float v : block) b->add_vals(v);
  }
  for (float v : bias) t.add_bias(v);
  return t;
}

TEST(TransformTest, IdentityBlock) {
  // An identity block with zero bias leaves means exactly equal, but the accurate path inverts and
  // takes a reciprocal, so variances are compared within a tolerance and 0.3 is expected after
  // that same float round trip.
  const auto t = Transform({{1, 0, 0, 1}}, {0, 0});
  for (bool accurate : {false, true}) {
    std::vector<float> means = {1.5f, -2.0f};
    std::vector<float> variances = {0.3f, 7.0f};
    ASSERT_TRUE(ApplyTransformCmllr(t, accurate, &means, &variances));
    EXPECT_EQ(1.5f, means[0]);
    EXPECT_EQ(-2.0f, means[1]);
    const float expected0 = accurate ? 1.0f / (1.0f / 0.3f) : 0.3f;
    EXPECT_NEAR(expected0, variances[0], 1e-6f);
    EXPECT_NEAR(7.0f, variances[1], 1e-5f);
  }
}

TEST(TransformTest, ScalarBlockAndBias) {
  // Three values make a block of dimension 1: only the first is used.
  for (const auto& block :
       {std::vector<float>{2.0f}, std::vector<float>{2.0f, 9.0f, 9.0f}}) {
    for (bool accurate : {false, true}) {
      // With value 2 and bias 0.5, mean 3 becomes 2 * (3 - 0.5) = 5 and variance 0.25 becomes 2 *
      // 0.25 * 2 = 1; the accurate path inverts 1 and takes its reciprocal, also giving 1.
      const auto t = Transform({block}, {0.5f});
      std::vector<float> means = {3.0f};
      std::vector<float> variances = {0.25f};
      ASSERT_TRUE(ApplyTransformCmllr(t, accurate, &means, &variances));
      EXPECT_FLOAT_EQ(2.0f * (3.0f - 0.5f), means[0]);
      EXPECT_NEAR(4.0f * 0.25f, variances[0], 1e-6f);
    }
  }
}

TEST(TransformTest, UncoveredDimensionsKeepTheirDensity) {
  // The 1x1 block covers only dimension 0, yet the bias still needs one value per dimension. Mean
  // 0 becomes 2 * (3 - 1) = 4 and variance 0 becomes 2 * 1 * 2 = 4; dimensions 1 and 2 keep
  // theirs, since only block rows read the shifted means and the identity diagonal carries the
  // variances through.
  const auto t = Transform({{2.0f}}, {1.0f, 1.0f, 1.0f});
  for (bool accurate : {false, true}) {
    std::vector<float> means = {3.0f, 4.0f, 5.0f};
    std::vector<float> variances = {1.0f, 0.5f, 2.0f};
    ASSERT_TRUE(ApplyTransformCmllr(t, accurate, &means, &variances));
    EXPECT_FLOAT_EQ(4.0f, means[0]);
    EXPECT_FLOAT_EQ(4.0f, means[1]);
    EXPECT_FLOAT_EQ(5.0f, means[2]);
    EXPECT_NEAR(4.0f, variances[0], 1e-5f);
    EXPECT_NEAR(0.5f, variances[1], 1e-6f);
    EXPECT_NEAR(2.0f, variances[2], 1e-6f);
  }
}

TEST(TransformTest, FullBlockMatchesTheDefinition) {
  // A = [[1, 2], [0, 3]]: mean' = A(mean - b), var' = diag(A diag(v) A').
  const auto t = Transform({{1, 2, 0, 3}}, {1, 1});
  std::vector<float> means = {2.0f, 3.0f};
  std::vector<float> variances = {1.0f, 2.0f};
  ASSERT_TRUE(ApplyTransformCmllr(t, false, &means, &variances));
  // mean - b = (1, 2), so mean' = (1 * 1 + 2 * 2, 3 * 2) = (5, 6); with C = diag(1, 2) the
  // diagonal of A C A' is 9 and 18.
  EXPECT_FLOAT_EQ(1.0f + 2.0f * 2.0f, means[0]);
  EXPECT_FLOAT_EQ(6.0f, means[1]);
  EXPECT_FLOAT_EQ(1.0f + 4.0f * 2.0f, variances[0]);
  EXPECT_FLOAT_EQ(9.0f * 2.0f, variances[1]);
  // The accurate variance is 1 / diag((A C A')^-1).
  means = {2.0f, 3.0f};
  variances = {1.0f, 2.0f};
  ASSERT_TRUE(ApplyTransformCmllr(t, true, &means, &variances));
  // A C A' = [[9, 12], [12, 18]], inverse diag = [18, 9] / 18.
  EXPECT_NEAR(1.0f, variances[0], 1e-4f);
  EXPECT_NEAR(2.0f, variances[1], 1e-4f);
}

TEST(TransformTest, SingularAccurateGivesTheCeiling) {
  // A = diag(0, 1) makes the transformed covariance singular; the test expects the inverse's first
  // diagonal entry to land below 1e-30, so the clamp lifts it to 1e-30 and its reciprocal gives
  // the 1e30 ceiling, while dimension 1 stays 1.
  const auto t = Transform({{0.0f}, {1.0f}}, {0, 0});
  std::vector<float> means = {1.0f, 1.0f};
  std::vector<float> variances = {1.0f, 1.0f};
  ASSERT_TRUE(ApplyTransformCmllr(t, true, &means, &variances));
  EXPECT_FLOAT_EQ(1e30f, variances[0]);
  EXPECT_NEAR(1.0f, variances[1], 1e-5f);
}

// Each case must fail with a log line and leave the means untouched, since results are swapped in
// only after every check. The first two fail the size checks: blocks of dimension 2 and 1 cover 3
// of 2 dimensions, and 2 bias values meet 1 dimension. The last two fail only the finiteness
// check, so their first line is not compared: a NaN variance stays NaN through A C A', and 1e30 *
// 1e30 * 1e30 overflows float to infinity.
TEST(TransformTest, BadTransformsChangeNothing) {
  struct Case {
    LinearTransformProto transform;
    std::vector<float> variances;
    const char* first_error;
  } cases[] = {
      {Transform({{1, 0, 0, 1}, {1}}, {0, 0}),
       {1, 1},
       "Wrong dimensions when applying transformation"},
      {Transform({{1}}, {0, 0}),
       {1},
       "Wrong bias size (xform bias dim: 2, "
       "vec dim: 1)!"},
      {Transform({{1}}, {0}), {std::nanf("")}, nullptr},
      {Transform({{1e30f}}, {0}), {1e30f}, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<float> variances = c.variances;
    std::vector<float> means(variances.size(), 1.0f);
    LogCapture log;
    EXPECT_FALSE(ApplyTransformCmllr(c.transform, false, &means, &variances));
    ASSERT_FALSE(log.lines().empty());
    if (c.first_error != nullptr) {
      EXPECT_EQ(c.first_error, log.lines()[0].text);
    }
    EXPECT_EQ(1.0f, means[0]);
  }
}

// Multiplying 2x3 by 2x2 fails because the inner sizes 3 and 2 differ, and a 2x3 matrix cannot be
// inverted; each logs one line, in that order. For y = [[4, 1], [2, 3]] the determinant is 12 - 2
// = 10, so the inverse is [[3, -1], [-2, 4]] / 10.
TEST(TransformTest, MultiplyAndInvert) {
  math::Matrix<float> x(2, 3);
  math::Matrix<float> y(2, 2);
  math::Matrix<float> z;
  LogCapture log;
  EXPECT_FALSE(math::Multiply(x, y, &z));
  EXPECT_EQ("Wrong matrix dimensions!", log.lines()[0].text);
  EXPECT_FALSE(math::InvertSvd(x, &z));
  EXPECT_EQ("Matrix inversion is only for square matrix", log.lines()[1].text);
  y[0][0] = 4.0f;
  y[0][1] = 1.0f;
  y[1][0] = 2.0f;
  y[1][1] = 3.0f;
  ASSERT_TRUE(math::InvertSvd(y, &z));
  EXPECT_NEAR(0.3f, z[0][0], 1e-6f);
  EXPECT_NEAR(-0.1f, z[0][1], 1e-6f);
  EXPECT_NEAR(-0.2f, z[1][0], 1e-6f);
  EXPECT_NEAR(0.4f, z[1][1], 1e-6f);
  // resize keeps the top-left part.
  y.resize(3, 1);
  EXPECT_EQ(4.0f, y[0][0]);
  EXPECT_EQ(2.0f, y[1][0]);
  EXPECT_EQ(0.0f, y[2][0]);
}

TEST(RegressionClassTest, Keys) {
  // The last argument 4 appears as 5 in the key; a stream of -1 adds no suffix, while 3 appends
  // "-3".
  EXPECT_EQ("mcp_s2_untied_5", RegressionClassMapping::ModelKey(MCP, 0, -1, 4));
  EXPECT_EQ("lf0_s2_untied_5-3",
            RegressionClassMapping::ModelKey(LF0, 0, 3, 4));
}

class SpeakerTransformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VoiceBuilder builder(&voice_);
    VoiceHeader header;
    builder.SetHeader(header);
    ASSERT_TRUE(builder.SetRegressionClasses({{"mcp_s2_untied_1", 0},
                                              {"mcp_s2_untied_2", 1},
                                              {"mcp_s2_untied_3", 2},
                                              {"mcp_s2_untied_4", 3},
                                              {"lf0_s2_untied_1-3", 1},
                                              {"lf0_s2_untied_1-4", 1}}));
    // Class 0 unadapted, 1 scales by 2, 2 names a missing transform, 3 is
    // past the classes.
    *xforms_.add_transforms() = Transform({{2.0f}}, {0.0f});
    // Entry k holds the transform id for class k, giving 0, 1 and 5; with one transform stored, 5
    // is out of range.
    xforms_.add_classes_to_xforms(0);
    xforms_.add_classes_to_xforms(1);
    xforms_.add_classes_to_xforms(5);
    SyntheticPoolShape shape;
    shape.num_states = 1;
    shape.mcp_dimension = 1;
    shape.f0_streams = 3;
    FillSyntheticPools(shape, &pools_);
  }

  BaseSectionsVoice voice_;
  SpeakerTransformsProto xforms_;
  StandardPdfPools pools_;
  SynthParams params_;
};

// Pdf ids 0 and 1 return their classes' stored ids 0 and 1. Pdf 2 reaches id 5, pdf 3 reaches
// class 3 past the three entries, and the ME model has no key; each of these returns -1 with one
// log line, and the middle line's text is not checked.
TEST_F(SpeakerTransformTest, LookUp) {
  const RegressionClassMapping& map = voice_.regression_class_mapping();
  EXPECT_EQ(0, map.LookupTransform(xforms_, MCP, 0, -1, 0));
  EXPECT_EQ(1, map.LookupTransform(xforms_, MCP, 0, -1, 1));
  LogCapture log;
  EXPECT_EQ(-1, map.LookupTransform(xforms_, MCP, 0, -1, 2));
  EXPECT_EQ(-1, map.LookupTransform(xforms_, MCP, 0, -1, 3));
  EXPECT_EQ(-1, map.LookupTransform(xforms_, ME, 0, -1, 0));
  ASSERT_EQ(3u, log.lines().size());
  EXPECT_EQ("Invalid transform ID: 5 (total number of transforms is 1)!",
            log.lines()[0].text);
  EXPECT_EQ("No transforms for \"me_s2_untied_1\"!", log.lines()[2].text);
}

// The model without transforms is the reference. Pdf 1 reaches the scale-by-2 transform with zero
// bias, so the mean doubles and the variance grows by 2 * 2 = 4; pdf 2 reaches id 5 and setup
// fails with the logged message.
TEST_F(SpeakerTransformTest, StateOperationsAdapt) {
  MultiSpaceModel plain(1, nullptr, nullptr);
  MultiSpaceModel adapted(1, &xforms_, &voice_.regression_class_mapping());
  // Id 0 leaves the density bit for bit.
  ASSERT_TRUE(plain.SetupMCP(&params_, pools_, 0, 0));
  ASSERT_TRUE(adapted.SetupMCP(&params_, pools_, 0, 0));
  EXPECT_EQ(plain.states[0].mcp[0].mean, adapted.states[0].mcp[0].mean);
  EXPECT_EQ(plain.states[0].mcp[0].variance, adapted.states[0].mcp[0].variance);
  ASSERT_TRUE(plain.SetupMCP(&params_, pools_, 1, 0));
  ASSERT_TRUE(adapted.SetupMCP(&params_, pools_, 1, 0));
  EXPECT_FLOAT_EQ(2.0f * plain.states[0].mcp[0].mean,
                  adapted.states[0].mcp[0].mean);
  EXPECT_FLOAT_EQ(4.0f * plain.states[0].mcp[0].variance,
                  adapted.states[0].mcp[0].variance);
  LogCapture log;
  EXPECT_FALSE(adapted.SetupMCP(&params_, pools_, 2, 0));
  EXPECT_EQ("Failed to find spectral transform (state: 0, pdf ID: 2)!",
            log.lines().back().text);
  // F0 streams 0 and 1 have transforms, stream 2 has none: stream 0 is
  // already adapted when the look-up fails.
  ASSERT_TRUE(plain.SetupF0(&params_, pools_, 0, 0));
  EXPECT_FALSE(adapted.SetupF0(&params_, pools_, 0, 0));
  EXPECT_EQ("Failed to find F0 transform (state: 0, stream: 2, pdf ID: 0)!",
            log.lines().back().text);
  EXPECT_FLOAT_EQ(2.0f * plain.states[0].lf0[0].mean,
                  adapted.states[0].lf0[0].mean);
  // Stream 2's mean equals the unadapted one exactly, so the failed look-up leaves it
  // untransformed.
  EXPECT_EQ(plain.states[0].lf0[2].mean, adapted.states[0].lf0[2].mean);
}

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
