/*
 * Checks FastLogAccumulator's tables and range sums against exact log-sums over a fixture whose
 * arc weights vary with state and position, using the default limit of 20 arcs and period of 10.
 * It also covers the infinity and NaN cases of the log helpers, ranges whose table entries are
 * equal, and the errors of a second Init, a bad state id and a period above the limit.
 */
#include "nlp/fst/lib/fast_log_accumulator.h"

#include <cmath>
#include <limits>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/lookahead_test_util.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using lookahead_testing::ExactLogSum;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Weights run over 0, 0.25, ..., 3; consecutive arcs of one state always differ, since their
// residues differ by 7 mod 13.
float ArcWeight(int s, int i) {
  return 0.25F * static_cast<float>((i * 7 + s) % 13);
}

// States with 45, 19, 20 and 29 arcs.
VectorFst<StdArc> Fixture() {
  VectorFst<StdArc> fst;
  const int narcs[] = {45, 19, 20, 29};
  for (int s = 0; s < 4; ++s) fst.AddState();
  fst.SetStart(0);
  for (int s = 0; s < 4; ++s) {
    for (int i = 0; i < narcs[s]; ++i) {
      fst.AddArc(s, StdArc(i + 1, i + 1, ArcWeight(s, i), 0));
    }
  }
  return fst;
}

double Exact(int s, int begin, int end) {
  std::vector<double> weights;
  for (int i = begin; i < end; ++i) weights.push_back(ArcWeight(s, i));
  return ExactLogSum(weights);
}

TEST(FastLogAccumulatorTest, TablesOnlyForStatesWithManyArcs) {
  const VectorFst<StdArc> fst = Fixture();
  FastLogAccumulator acc;
  acc.Init(fst);
  acc.SetState(1);
  EXPECT_EQ(acc.StateTable(), nullptr);  // 19 arcs.
  for (int s : {2, 3}) {                 // 20 and 29 arcs: 3 entries.
    SCOPED_TRACE(s);
    acc.SetState(s);
    const double* table = acc.StateTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0], kInf);
    EXPECT_NEAR(table[1], Exact(s, 0, 10), 1e-4);
    EXPECT_NEAR(table[2], Exact(s, 0, 20), 1e-4);
  }
  acc.SetState(0);
  // State 0's 45 arcs give entries after 0, 10, 20, 30 and 40 arcs, so entry 4 covers the first
  // 40.
  EXPECT_NEAR(acc.StateTable()[4], Exact(0, 0, 40), 1e-4);
  EXPECT_FALSE(acc.Error());
}

// The fast logarithm is good to about 1.4e-5 nats per step; a range of
// 45 arcs takes up to 14 steps (single arcs at both ends and the table
// difference), which can exceed 1e-4 (1.1e-4 seen on [3, 45)).
constexpr double kSumTolerance = 2e-4;

TEST(FastLogAccumulatorTest, SumMatchesTheLogSumOfTheRange) {
  const VectorFst<StdArc> fst = Fixture();
  FastLogAccumulator acc;
  acc.Init(fst);
  // The cases mix table use and fallbacks: [3, 45) sums single arcs 3 to 9, the difference of
  // entries 4 and 1, then arcs 40 to 44; [12, 15) lies between entries, so only single arcs count;
  // state 1 has no table; and [7, 7), [20, 20) and [30, 10) are empty.
  const struct {
    int state, begin, end;
  } kCases[] = {{0, 0, 40},  {0, 3, 45}, {0, 12, 15}, {0, 0, 45}, {0, 7, 7},
                {0, 20, 20}, {1, 2, 17}, {3, 10, 29}, {0, 30, 10}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message()
                 << c.state << " [" << c.begin << ", " << c.end << ")");
    acc.SetState(c.state);
    ArcIterator<Fst<StdArc>> aiter(fst, c.state);
    const float w =
        acc.Sum(StdArc::Weight::Zero(), &aiter, c.begin, c.end).Value();
    if (c.end <= c.begin) {
      EXPECT_EQ(w, StdArc::Weight::Zero().Value());
    } else {
      EXPECT_NEAR(w, Exact(c.state, c.begin, c.end), kSumTolerance);
    }
    // An initial weight joins the sum.
    const float w2 =
        acc.Sum(StdArc::Weight(1.0F), &aiter, c.begin, c.end).Value();
    std::vector<double> weights = {1.0};
    for (int i = c.begin; i < c.end; ++i)
      weights.push_back(ArcWeight(c.state, i));
    EXPECT_NEAR(w2, ExactLogSum(weights), kSumTolerance);
  }
  EXPECT_FALSE(acc.Error());
}

TEST(FastLogAccumulatorTest, LogHelpers) {
  EXPECT_EQ(FastLogAccumulator::LogPosExp(kInf), 0.0);
  EXPECT_EQ(FastLogAccumulator::LogPlus(kInf, 2.5), 2.5);
  EXPECT_EQ(FastLogAccumulator::LogPlus(2.5, kInf), 2.5);
  EXPECT_EQ(FastLogAccumulator::LogPlus(kInf, kInf), kInf);
  EXPECT_NEAR(FastLogAccumulator::LogPosExp(2000.0), 0.0, 1e-12);
  EXPECT_TRUE(std::isnan(FastLogAccumulator::LogPosExp(std::nan(""))));
  // An empty middle range (entries equal) adds nothing.
  EXPECT_EQ(FastLogAccumulator::LogMinus(3.0, 3.0), kInf);
  EXPECT_NEAR(FastLogAccumulator::LogMinus(1.0, kInf), 1.0, 0);
}

TEST(FastLogAccumulatorTest, ArcsOfInfiniteWeightAddNothing) {
  VectorFst<StdArc> fst;
  fst.AddState();
  fst.SetStart(0);
  for (int i = 0; i < 30; ++i) {
    fst.AddArc(0, StdArc(1, 1, i < 10 ? 1.0F : kInf, 0));
  }
  FastLogAccumulator acc;
  acc.Init(fst);
  acc.SetState(0);
  ArcIterator<Fst<StdArc>> aiter(fst, 0);
  // Ten arcs of weight 1 log-sum to 1 - ln 10; the twenty infinite ones add nothing.
  EXPECT_NEAR(acc.Sum(StdArc::Weight::Zero(), &aiter, 0, 30).Value(),
              1.0 - std::log(10.0), 1e-4);
  // Over [10, 30) table entries 1 and 3 are equal, so LogMinus gives +infinity and the sum is
  // exactly Zero.
  EXPECT_EQ(acc.Sum(StdArc::Weight::Zero(), &aiter, 10, 30),
            StdArc::Weight::Zero());
  EXPECT_FALSE(acc.Error());
}

TEST(FastLogAccumulatorTest, ErrorsMarkTheAccumulator) {
  NonFatalErrors non_fatal;
  const VectorFst<StdArc> fst = Fixture();
  {
    FastLogAccumulator acc;
    acc.Init(fst);
    acc.Init(fst, true);  // A copy's Init builds nothing.
    EXPECT_FALSE(acc.Error());
    ::testing::internal::CaptureStderr();
    // This full Init fails because the first one filled the tables, which holds only since the
    // fixture has states with at least 20 arcs.
    acc.Init(fst);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "ERROR: FastLogAccumulator: initialization error.\n");
    EXPECT_TRUE(acc.Error());
    ArcIterator<Fst<StdArc>> aiter(fst, 0);
    EXPECT_TRUE(
        std::isnan(acc.Sum(StdArc::Weight::One(), &aiter, 0, 3).Value()));
  }
  FastLogAccumulator acc;
  acc.Init(fst);
  ::testing::internal::CaptureStderr();
  // Rejected by SetState's unsigned bounds check.
  acc.SetState(-1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "ERROR: FastLogAccumulator::SetState: invalid state id.\n");
  EXPECT_TRUE(acc.Error());
  // A period of 10 above a limit of 5 is refused at Init.
  FastLogAccumulator bad(5, 10);
  bad.Init(fst);
  EXPECT_TRUE(bad.Error());
}

}  // namespace
}  // namespace nlp_fst
