// The sorted matcher over vector, const and compact FSTs.

#include "nlp/fst/lib/sorted_matcher.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/fst/lib/compact_fst_test_util.h"
#include "nlp/fst/lib/const_fst.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/low_order_compact_fst.h"
#include "nlp/fst/lib/matcher_base.h"
#include "nlp/fst/lib/standard_compact_fst.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using ::nlp_fst::compact_testing::MakeFst;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// State 0 (final): an epsilon self-loop, an epsilon arc, then labels 2, 3,
// 3, 3, 5, each arc with its own destination, sorted on both sides.
// State 1: no arcs. State 2: final, no arcs. State 3: a run of one label
// long enough that the binary search lands inside it.
template <class A>
VectorFst<A> MatchSource() {
  return MakeFst<A>(4, 0,
                    {{0, 0, 0, 0, 0},
                     {0, 0, 0, 0, 1},
                     {0, 2, 2, 0, 2},
                     {0, 3, 3, 0, 0},
                     {0, 3, 3, 0, 1},
                     {0, 3, 3, 0, 2},
                     {0, 5, 5, 0, 3},
                     {3, 1, 1, 0, 0},
                     {3, 2, 2, 0, 0},
                     {3, 2, 2, 0, 1},
                     {3, 2, 2, 0, 2},
                     {3, 2, 2, 0, 3},
                     {3, 2, 2, 0, 0},
                     {3, 2, 2, 0, 1},
                     {3, 4, 4, 0, 2}},
                    {{0, 0}, {2, 0}});
}

// A result of a search: labels and destination.
struct Match {
  int ilabel;
  int olabel;
  int nextstate;
  bool operator==(const Match& m) const {
    return ilabel == m.ilabel && olabel == m.olabel && nextstate == m.nextstate;
  }
};

std::ostream& operator<<(std::ostream& os, const Match& m) {
  return os << "(" << m.ilabel << ", " << m.olabel << ", " << m.nextstate
            << ")";
}

// Find(label) at s, and every result after it.
template <class A>
std::vector<Match> FindAll(MatcherBase<A>* matcher, int s, int label,
                           bool* found) {
  matcher->SetState(s);
  *found = matcher->Find(label);
  std::vector<Match> matches;
  for (; !matcher->Done(); matcher->Next()) {
    const A& arc = matcher->Value();
    EXPECT_EQ(arc.weight, A::Weight::One());
    matches.push_back({arc.ilabel, arc.olabel, arc.nextstate});
  }
  return matches;
}

template <class A>
void ExpectMatches(MatcherBase<A>* matcher, MatchType side) {
  const int l = kNoLabel;
  // The implicit loop: (kNoLabel, 0) on input, (0, kNoLabel) on output.
  auto loop = [&](int s) {
    return side == kMatchInput ? Match{l, 0, s} : Match{0, l, s};
  };
  struct Case {
    int state;
    int label;
    bool found;
    std::vector<Match> matches;
  };
  const std::vector<Case> cases = {
      {0, 0, true, {loop(0), {0, 0, 0}, {0, 0, 1}}},
      {0, kNoLabel, true, {{0, 0, 0}, {0, 0, 1}}},
      {0, 3, true, {{3, 3, 0}, {3, 3, 1}, {3, 3, 2}}},
      {0, 5, true, {{5, 5, 3}}},
      {0, 4, false, {}},
      {0, 9, false, {}},
      {0, -5, false, {}},
      {3,
       2,
       true,
       {{2, 2, 0}, {2, 2, 1}, {2, 2, 2}, {2, 2, 3}, {2, 2, 0}, {2, 2, 1}}},
      {3, 0, true, {loop(3)}},
      {3, kNoLabel, false, {}},
      {1, 0, true, {loop(1)}},
      {1, 1, false, {}},
      {2, 0, true, {loop(2)}},
      {2, kNoLabel, false, {}},
      {2, 3, false, {}},
      // Back to a state searched before, and a repeated search.
      {0, 2, true, {{2, 2, 2}}},
      {0, 2, true, {{2, 2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "state " << c.state << " label " << c.label);
    bool found = false;
    EXPECT_EQ(FindAll(matcher, c.state, c.label, &found), c.matches);
    EXPECT_EQ(found, c.found);
  }
  EXPECT_EQ(matcher->Type(true), side);
  EXPECT_EQ(matcher->Properties(0), 0u);
  EXPECT_EQ(matcher->Flags(), 0u);
}

// Matchers over every kind of FST, on both sides.
template <class A>
void ExpectMatchesOnEveryKind(
    const std::vector<std::pair<std::string, std::unique_ptr<Fst<A>>>>& fsts) {
  for (const auto& named : fsts) {
    for (const MatchType side : {kMatchInput, kMatchOutput}) {
      SCOPED_TRACE(named.first + (side == kMatchInput ? " input" : " output"));
      std::unique_ptr<MatcherBase<A>> matcher(named.second->InitMatcher(side));
      if (matcher == nullptr) {
        matcher.reset(new SortedMatcher<Fst<A>>(*named.second, side));
      }
      ExpectMatches<A>(matcher.get(), side);
      // A copy starts anew and finds the same.
      std::unique_ptr<MatcherBase<A>> copy(matcher->Copy(true));
      ExpectMatches<A>(copy.get(), side);
    }
  }
}

TEST(SortedMatcherTest, FindsOnTropicalFstsOfEveryKind) {
  using A = StdArc;
  const VectorFst<A> source = MatchSource<A>();
  std::vector<std::pair<std::string, std::unique_ptr<Fst<A>>>> fsts;
  fsts.emplace_back("vector", source.Copy());
  fsts.emplace_back("const", new ConstFst<A, uint32_t>(source));
  fsts.emplace_back("acceptor", new StdCompactAcceptorFst(source));
  fsts.emplace_back("unweighted", new StdCompactUnweightedFst(source));
  fsts.emplace_back("unweighted acceptor",
                    new StdCompactUnweightedAcceptorFst(source));
  fsts.emplace_back("low order", new StdCompactLowOrderFst(source));
  fsts.emplace_back("low order shrunk array",
                    new StdCompactLowOrderShrunkArrayFst(source));
  ExpectMatchesOnEveryKind(fsts);
}

TEST(SortedMatcherTest, FindsOnLogFsts) {
  using A = LogArc;
  const VectorFst<A> source = MatchSource<A>();
  std::vector<std::pair<std::string, std::unique_ptr<Fst<A>>>> fsts;
  fsts.emplace_back("vector", source.Copy());
  fsts.emplace_back("acceptor", new CompactAcceptorFst<A>(source));
  fsts.emplace_back("unweighted acceptor",
                    new CompactUnweightedAcceptorFst<A>(source));
  ExpectMatchesOnEveryKind(fsts);
}

// On a string FST each non-final state has one arc, to the next state.
TEST(SortedMatcherTest, FindsOnStringFsts) {
  const StdCompactStringFst compact(
      MakeFst<StdArc>(3, 0, {{0, 4, 4, 0, 1}, {1, 0, 0, 0, 2}}, {{2, 0}}));
  std::unique_ptr<MatcherBase<StdArc>> matcher(
      compact.InitMatcher(kMatchInput));
  bool found = false;
  EXPECT_EQ(FindAll(matcher.get(), 0, 4, &found),
            (std::vector<Match>{{4, 4, 1}}));
  EXPECT_EQ(FindAll(matcher.get(), 1, 0, &found),
            (std::vector<Match>{{kNoLabel, 0, 1}, {0, 0, 2}}));
  EXPECT_EQ(FindAll(matcher.get(), 2, 0, &found),
            (std::vector<Match>{{kNoLabel, 0, 2}}));
}

TEST(SortedMatcherTest, TypeTellsTheSortedness) {
  VectorFst<StdArc> unsorted =
      MakeFst<StdArc>(2, 0, {{0, 3, 1, 0, 1}, {0, 2, 2, 0, 1}});
  SortedMatcher<Fst<StdArc>> output(unsorted, kMatchOutput);
  SortedMatcher<Fst<StdArc>> none(unsorted, kMatchNone);
  // The vector FST knows nothing of its sortedness until it is tested.
  unsorted.SetProperties(0, kInputLabelSorted | kNotInputLabelSorted |
                                kOutputLabelSorted | kNotOutputLabelSorted);
  SortedMatcher<Fst<StdArc>> fresh(unsorted, kMatchInput);
  EXPECT_EQ(fresh.Type(false), kMatchUnknown);
  EXPECT_EQ(fresh.Type(true), kMatchNone);
  EXPECT_EQ(output.Type(true), kMatchOutput);
  EXPECT_EQ(none.Type(true), kMatchNone);
}

// With fst_error_fatal cleared, an unusable match type is logged at
// construction and at every change of state, and nothing is found.
TEST(SortedMatcherTest, BadMatchTypeIsAnError) {
  const VectorFst<StdArc> source = MatchSource<StdArc>();
  FLAGS_fst_error_fatal = false;
  for (const MatchType type : {kMatchBoth, kMatchUnknown}) {
    CaptureStderr();
    SortedMatcher<Fst<StdArc>> matcher(source, type);
    EXPECT_EQ(GetCapturedStderr(), "ERROR: SortedMatcher: bad match type\n");
    CaptureStderr();
    matcher.SetState(0);
    matcher.SetState(0);
    matcher.SetState(3);
    EXPECT_EQ(GetCapturedStderr(),
              "ERROR: SortedMatcher: bad match type\n"
              "ERROR: SortedMatcher: bad match type\n");
    EXPECT_FALSE(matcher.Find(0));
    EXPECT_FALSE(matcher.Find(2));
    EXPECT_EQ(matcher.Properties(0), kError);
    EXPECT_EQ(matcher.Type(true), kMatchNone);
    std::unique_ptr<SortedMatcher<Fst<StdArc>>> copy(matcher.Copy());
    EXPECT_EQ(copy->Properties(0), kError);
  }
  // kMatchNone asked for: silent until the first state.
  CaptureStderr();
  SortedMatcher<Fst<StdArc>> none(source, kMatchNone);
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(none.Properties(0), 0u);
  CaptureStderr();
  none.SetState(0);
  EXPECT_EQ(GetCapturedStderr(), "ERROR: SortedMatcher: bad match type\n");
  EXPECT_FALSE(none.Find(0));
  EXPECT_EQ(none.Properties(0), kError);
  FLAGS_fst_error_fatal = true;
}

TEST(SortedMatcherDeathTest, BadMatchTypeIsFatalByDefault) {
  const VectorFst<StdArc> source = MatchSource<StdArc>();
  EXPECT_DEATH(
      { const SortedMatcher<Fst<StdArc>> matcher(source, kMatchBoth); },
      "FATAL: SortedMatcher: bad match type");
}

// Calls out of order find nothing and do not crash.
TEST(SortedMatcherTest, UnpositionedMatcherFindsNothing) {
  const StdCompactLowOrderShrunkArrayFst compact(MatchSource<StdArc>());
  std::unique_ptr<MatcherBase<StdArc>> matcher(
      compact.InitMatcher(kMatchInput));
  EXPECT_FALSE(matcher->Find(2));
  EXPECT_TRUE(matcher->Done());
}

}  // namespace
}  // namespace nlp_fst
