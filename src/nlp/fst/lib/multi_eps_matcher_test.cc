#include "nlp/fst/lib/multi_eps_matcher.h"

#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/non_fatal_errors_for_test.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using Holder = LookAheadMatcher<StdArc>;
using Matcher = MultiEpsMatcher<Holder>;

// State 0 has arcs with input labels 0, 5, 7, 9 (weights tell them apart);
// state 1 has only an arc with label 9.
VectorFst<StdArc> MakeFst(bool with5) {
  VectorFst<StdArc> fst;
  fst.AddState();
  fst.AddState();
  fst.SetStart(0);
  fst.AddArc(0, StdArc(0, 0, 0.0F, 1));
  if (with5) fst.AddArc(0, StdArc(5, 5, 5.0F, 1));
  fst.AddArc(0, StdArc(7, 7, 7.0F, 1));
  fst.AddArc(0, StdArc(9, 9, 9.0F, 1));
  fst.AddArc(1, StdArc(9, 9, 9.0F, 0));
  return fst;
}

// The input labels handed out by Find(label) and Next until done; an
// implicit loop shows as kNoLabel.
std::vector<int> Collect(Matcher* m, int label) {
  std::vector<int> out;
  for (m->Find(label); !m->Done(); m->Next()) out.push_back(m->Value().ilabel);
  return out;
}

TEST(MultiEpsMatcherTest, TreatAsEpsilonHandsOutLabelsThenEpsilons) {
  struct Case {
    bool with5;
    std::vector<int> expected;
  };
  const Case cases[] = {{true, {5, 9, 0}}, {false, {9, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.with5);
    const VectorFst<StdArc> fst = MakeFst(c.with5);
    Matcher m(fst, kMatchInput, kMultiEpsTreatAsEpsilon);
    m.AddMultiEpsLabel(9);
    m.AddMultiEpsLabel(5);
    m.AddMultiEpsLabel(5);
    m.SetState(0);
    // The wrapped matcher's kNoLabel answer is the real epsilon arc; Find(0)
    // gives its implicit loop and that arc, never a multi-epsilon label.
    EXPECT_EQ(Collect(&m, kNoLabel), c.expected);
    EXPECT_EQ(Collect(&m, 0), (std::vector<int>{kNoLabel, 0}));
  }
}

TEST(MultiEpsMatcherTest, SelfLoopAndWhatGoesToTheWrappedMatcher) {
  const VectorFst<StdArc> fst = MakeFst(true);
  Holder holder(fst, kMatchInput);
  {
    Matcher m(fst, kMatchInput, kMultiEpsSelfLoop, &holder, true);
    m.AddMultiEpsLabel(5);
    m.SetState(1);  // no arc labelled 5 here
    ASSERT_TRUE(m.Find(5));
    const StdArc& loop = m.Value();
    EXPECT_EQ(loop.ilabel, kNoLabel);
    EXPECT_EQ(loop.olabel, 0);
    EXPECT_EQ(loop.weight, TropicalWeight::One());
    EXPECT_EQ(loop.nextstate, 1);
    m.Next();
    EXPECT_TRUE(m.Done());
    m.SetState(0);
    EXPECT_EQ(Collect(&m, 5), (std::vector<int>{kNoLabel}));
    // Outside the bounds or not a member: the wrapped matcher's answer.
    EXPECT_FALSE(m.Find(4));
    EXPECT_FALSE(m.Find(6));
    EXPECT_EQ(Collect(&m, 7), (std::vector<int>{7}));
    EXPECT_EQ(Collect(&m, 0), (std::vector<int>{kNoLabel, 0}));
    m.ClearMultiEpsLabels();
    EXPECT_EQ(Collect(&m, 5), (std::vector<int>{5}));
    m.SetState(1);
    EXPECT_FALSE(m.Find(5));
  }
  // The given holder outlives the matcher (ASan reports a double delete).
  holder.SetState(0);
  EXPECT_TRUE(holder.Find(7));
}

TEST(MultiEpsMatcherTest, OutputSideLoopAndCopy) {
  const VectorFst<StdArc> fst = MakeFst(true);
  Matcher m(fst, kMatchOutput, kMultiEpsSelfLoop);
  m.AddMultiEpsLabel(9);
  m.SetState(0);
  ASSERT_TRUE(m.Find(9));
  EXPECT_EQ(m.Value().ilabel, 0);
  EXPECT_EQ(m.Value().olabel, kNoLabel);
  Matcher copy(m, true);
  EXPECT_EQ(copy.MultiEpsFlags(), kMultiEpsSelfLoop);
  copy.SetState(1);
  ASSERT_TRUE(copy.Find(9));
  EXPECT_EQ(copy.Value().nextstate, 1);
  EXPECT_EQ(copy.Value().olabel, kNoLabel);
}

TEST(MultiEpsMatcherTest, EpsilonIsRefused) {
  NonFatalErrors non_fatal;
  const VectorFst<StdArc> fst = MakeFst(true);
  Matcher m(fst, kMatchInput, kMultiEpsSelfLoop);
  m.AddMultiEpsLabel(5);
  testing::internal::CaptureStderr();
  m.AddMultiEpsLabel(0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ERROR: MultiEpsMatcher: Bad multi-eps label: 0\n");
  m.SetState(1);
  EXPECT_TRUE(m.Find(5));
  EXPECT_EQ(m.Value().ilabel, kNoLabel);
  EXPECT_FALSE(m.Find(4));
}

TEST(MultiEpsMatcherDeathTest, EpsilonEndsTheProcessByDefault) {
  const VectorFst<StdArc> fst = MakeFst(true);
  Matcher m(fst, kMatchInput, kMultiEpsSelfLoop);
  EXPECT_DEATH(m.AddMultiEpsLabel(0), "Bad multi-eps label: 0");
}

}  // namespace
}  // namespace nlp_fst
