/*
 * Runs Minimize and AcceptorMinimize on small handmade FSTs and on 300 random deterministic ones,
 * checking state counts, start arcs, determinism and, for acyclic inputs, path sets within 1/1024.
 * Error handling is tested with fatal errors turned off by the fixture: bad input must log an
 * ERROR, set the error property and leave the FST unchanged. One death test covers the fatal
 * default, and another test checks the verbosity-5 partition log. Minimizing a second time must
 * not change state or arc counts.
 */
#include "nlp/fst/lib/minimize.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst_test_util.h"
#include "nlp/fst/lib/path_oracle_test_util.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using testing::Describe;
using testing::MakeFst;
using testing::Paths;
using testing::SamePaths;

constexpr float kInf = std::numeric_limits<float>::infinity();

class MinimizeTest : public ::testing::Test {
 protected:
  // With fatal errors off, FSTERROR logs and sets the error property instead of aborting; TearDown
  // restores the fatal default that MinimizeDeathTest relies on.
  void SetUp() override { FLAGS_fst_error_fatal = false; }
  void TearDown() override { FLAGS_fst_error_fatal = true; }
};

// Returns false as soon as any state has two arcs with the same input label.
bool InputDeterministic(const Fst<StdArc>& fst) {
  for (StateIterator<Fst<StdArc>> siter(fst); !siter.Done(); siter.Next()) {
    std::set<int> labels;
    for (ArcIterator<Fst<StdArc>> aiter(fst, siter.Value()); !aiter.Done();
         aiter.Next()) {
      if (!labels.insert(aiter.Value().ilabel).second) return false;
    }
  }
  return true;
}

int NumArcs(const Fst<StdArc>& fst) {
  int n = 0;
  for (StateIterator<Fst<StdArc>> siter(fst); !siter.Done(); siter.Next()) {
    n += fst.NumArcs(siter.Value());
  }
  return n;
}

// One handmade input with the state count and start arcs expected after Minimize.
struct MinimizeCase {
  const char* name;
  VectorFst<StdArc> fst;
  int states;              // After Minimize.
  std::string start_arcs;  // Arcs of the start state, "i:o/w" each.
};

// Weights print with std::to_string's six decimals, e.g. "1:1/1.000000", which is the form the
// cases spell out.
std::string StartArcs(const Fst<StdArc>& fst) {
  std::string text;
  for (ArcIterator<Fst<StdArc>> aiter(fst, fst.Start()); !aiter.Done();
       aiter.Next()) {
    const StdArc& arc = aiter.Value();
    if (!text.empty()) text += " ";
    text += std::to_string(arc.ilabel) + ":" + std::to_string(arc.olabel) +
            "/" + std::to_string(arc.weight.Value());
  }
  return text;
}

TEST_F(MinimizeTest, Examples) {
  constexpr int a = 1, b = 2, c = 3, x = 7, y = 8;
  // (a|b)*abb as the subset construction makes it: states 0 and 2 agree.
  VectorFst<StdArc> abb = MakeFst(5, 0,
                                  {{0, a, a, 0, 1},
                                   {0, b, b, 0, 2},
                                   {1, a, a, 0, 1},
                                   {1, b, b, 0, 3},
                                   {2, a, a, 0, 1},
                                   {2, b, b, 0, 2},
                                   {3, a, a, 0, 1},
                                   {3, b, b, 0, 4},
                                   {4, a, a, 0, 1},
                                   {4, b, b, 0, 2}},
                                  {{4, 0}});
  // First case: after pushing, the a and b arcs carry 1 and 2 and both middle states read c/0, so
  // they merge: start, middle, final = 3. Quantizing 0.3 gives 307/1024 = 0.299805. In the
  // "finality" case states 1 and 2 have the same height and arcs, but only 1 is final, so all 4
  // stay. Without a final state, Connect trims everything.
  const std::vector<MinimizeCase> cases = {
      {"weights pushed to the start",
       MakeFst(
           5, 0,
           {{0, a, a, 0, 1}, {1, c, c, 1, 3}, {0, b, b, 0, 2}, {2, c, c, 2, 4}},
           {{3, 0}, {4, 0}}),
       3, "1:1/1.000000 2:2/2.000000"},
      {"quantized weight", MakeFst(2, 0, {{0, a, a, 0.3F, 1}}, {{1, 0}}), 2,
       "1:1/0.299805"},
      {"outputs pushed to the start",
       MakeFst(
           5, 0,
           {{0, a, 0, 0, 1}, {1, b, x, 0, 2}, {0, c, 0, 0, 3}, {3, b, y, 0, 4}},
           {{2, 0}, {4, 0}}),
       3, "1:7/0.000000 3:8/0.000000"},
      {"acyclic unweighted",
       MakeFst(3, 0, {{0, a, a, 0, 1}, {0, b, b, 0, 2}}, {{1, 0}, {2, 0}}), 2,
       "1:1/0.000000 2:2/0.000000"},
      {"finality keeps equal heights apart",
       MakeFst(
           4, 0,
           {{0, a, a, 0, 1}, {0, b, b, 0, 2}, {1, c, c, 0, 3}, {2, c, c, 0, 3}},
           {{1, 0}, {3, 0}}),
       4, "1:1/0.000000 2:2/0.000000"},
      {"cyclic loop",
       MakeFst(2, 0, {{0, a, a, 0, 1}, {1, a, a, 0, 0}}, {{0, 0}, {1, 0}}), 1,
       "1:1/0.000000"},
      {"(a|b)*abb", abb, 4, "1:1/0.000000 2:2/0.000000"},
      {"no final state", MakeFst(2, 0, {{0, a, a, 0, 1}}), 0, ""},
      {"no states", VectorFst<StdArc>(), 0, ""},
  };
  for (const MinimizeCase& test : cases) {
    SCOPED_TRACE(test.name);
    VectorFst<StdArc> fst = test.fst;
    ::testing::internal::CaptureStderr();
    Minimize(&fst);
    // Valid input must not print anything.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(fst.Properties(kError, false));
    ASSERT_EQ(fst.NumStates(), test.states) << Describe(fst);
    if (test.states == 0) continue;
    EXPECT_EQ(StartArcs(fst), test.start_arcs) << Describe(fst);
    EXPECT_TRUE(InputDeterministic(fst));
    // Paths are only compared for acyclic inputs, whose path sets are finite.
    if (test.fst.Properties(kAcyclic, true)) {
      EXPECT_TRUE(SamePaths(Paths(test.fst), Paths(fst), 1.0F / 1024));
    }
  }
}

// After quantization every arc weight and every finite final weight times 1024 must be an integer.
// Non-final states hold kInf and are skipped.
TEST_F(MinimizeTest, WeightedResultsAreMultiplesOf1024th) {
  VectorFst<StdArc> fst = MakeFst(
      4, 0, {{0, 1, 1, 0.3F, 1}, {1, 2, 2, 0.7F, 2}, {0, 3, 3, 1.1F, 3}},
      {{2, 0.01F}, {3, 0}});
  Minimize(&fst);
  for (StateIterator<Fst<StdArc>> siter(fst); !siter.Done(); siter.Next()) {
    const float f = fst.Final(siter.Value()).Value();
    if (f != kInf) EXPECT_EQ(f * 1024, std::floor(f * 1024)) << f;
    for (ArcIterator<Fst<StdArc>> aiter(fst, siter.Value()); !aiter.Done();
         aiter.Next()) {
      const float w = aiter.Value().weight.Value();
      EXPECT_EQ(w * 1024, std::floor(w * 1024)) << w;
    }
  }
}

// The unweighted acceptor goes through encoding and decoding and must keep its symbol tables. The
// weighted transducer takes the Gallic path, which saves and restores the output table.
TEST_F(MinimizeTest, UnweightedAcceptorKeepsItsWeightsAndSymbols) {
  VectorFst<StdArc> fst =
      MakeFst(3, 0, {{0, 1, 1, 0, 1}, {0, 2, 2, 0, 2}}, {{1, 0}, {2, 0}});
  SymbolTable symbols("letters");
  symbols.AddSymbol("<eps>", 0);
  symbols.AddSymbol("a", 1);
  fst.SetInputSymbols(&symbols);
  fst.SetOutputSymbols(&symbols);
  Minimize(&fst);
  EXPECT_EQ(fst.NumStates(), 2);
  ASSERT_NE(fst.InputSymbols(), nullptr);
  EXPECT_EQ(fst.InputSymbols()->Find(1), "a");
  VectorFst<StdArc> weighted = MakeFst(2, 0, {{0, 1, 2, 0.5F, 1}}, {{1, 0}});
  weighted.SetInputSymbols(&symbols);
  weighted.SetOutputSymbols(&symbols);
  Minimize(&weighted);
  ASSERT_NE(weighted.InputSymbols(), nullptr);
  ASSERT_NE(weighted.OutputSymbols(), nullptr);
  EXPECT_EQ(weighted.OutputSymbols()->Find(1), "a");
}

// Each bad input must print "ERROR: " with its message and set the error property, and Describe
// must match the input apart from that property.
TEST_F(MinimizeTest, RefusesBadInput) {
  struct BadCase {
    const char* name;
    bool acceptor_minimize;
    VectorFst<StdArc> fst;
    std::string message;
  };
  const std::vector<BadCase> cases = {
      {"nondeterministic", false,
       MakeFst(3, 0, {{0, 1, 1, 0, 1}, {0, 1, 1, 0, 2}}, {{1, 0}, {2, 0}}),
       "FST is not deterministic"},
      {"weighted to AcceptorMinimize", true,
       MakeFst(2, 0, {{0, 1, 1, 1, 1}}, {{1, 0}}),
       "FST is not an unweighted acceptor"},
      {"transducer to AcceptorMinimize", true,
       MakeFst(2, 0, {{0, 1, 2, 0, 1}}, {{1, 0}}),
       "FST is not an unweighted acceptor"},
  };
  for (const BadCase& test : cases) {
    SCOPED_TRACE(test.name);
    VectorFst<StdArc> fst = test.fst;
    ::testing::internal::CaptureStderr();
    if (test.acceptor_minimize) {
      AcceptorMinimize(&fst);
    } else {
      Minimize(&fst);
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ERROR: " + test.message), std::string::npos) << err;
    EXPECT_TRUE(fst.Properties(kError, false));
    EXPECT_EQ(Describe(fst), Describe(test.fst));
  }
}

// NaN and -inf weights, on both the acceptor and the transducer path, must end with the error
// property set rather than a crash; stderr is captured only to be discarded.
TEST_F(MinimizeTest, BadWeightsDoNotCrash) {
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), -kInf}) {
    VectorFst<StdArc> fst =
        MakeFst(3, 0, {{0, 1, 1, bad, 1}, {1, 2, 2, 1, 2}}, {{2, 0}});
    ::testing::internal::CaptureStderr();
    Minimize(&fst);
    VectorFst<StdArc> transducer =
        MakeFst(3, 0, {{0, 1, 3, bad, 1}, {1, 2, 4, 1, 2}}, {{2, 0}});
    Minimize(&transducer);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fst.Properties(kError, false)) << bad;
    EXPECT_TRUE(transducer.Properties(kError, false)) << bad;
  }
}

// No fixture here, so errors stay fatal.
TEST(MinimizeDeathTest, NondeterministicIsFatalByDefault) {
  VectorFst<StdArc> fst =
      MakeFst(3, 0, {{0, 1, 1, 0, 1}, {0, 1, 1, 0, 2}}, {{1, 0}, {2, 0}});
  EXPECT_DEATH(Minimize(&fst), "FATAL: FST is not deterministic");
}

// State 0 is not final and state 1 is, so the cyclic branch starts from two classes split by final
// weight. FLAGS_v is restored afterwards.
TEST_F(MinimizeTest, InitialPartitionIsLoggedAtVerbosity5) {
  VectorFst<StdArc> fst =
      MakeFst(2, 0, {{0, 1, 1, 0, 1}, {1, 1, 1, 0, 0}}, {{1, 0}});
  const int32_t saved = FLAGS_v;
  FLAGS_v = 5;
  ::testing::internal::CaptureStderr();
  AcceptorMinimize(&fst);
  const std::string err = ::testing::internal::GetCapturedStderr();
  FLAGS_v = saved;
  EXPECT_NE(err.find("Cyclic Minimization"), std::string::npos) << err;
  EXPECT_NE(err.find("Initial Partition: 2"), std::string::npos) << err;
}

// Keeps the first arc of each input label of every state; a cyclic FST
// gets the absolute values of its weights (no negative cycles).
VectorFst<StdArc> MakeDeterministic(const VectorFst<StdArc>& fst,
                                    bool acyclic) {
  // All states are added before any arcs, so each arc's target already exists.
  VectorFst<StdArc> out;
  for (int s = 0; s < fst.NumStates(); ++s) {
    out.AddState();
    out.SetFinal(s, fst.Final(s));
  }
  out.SetStart(fst.Start());
  for (int s = 0; s < fst.NumStates(); ++s) {
    std::set<int> labels;
    for (ArcIterator<Fst<StdArc>> aiter(fst, s); !aiter.Done(); aiter.Next()) {
      StdArc arc = aiter.Value();
      if (!acyclic) arc.weight = std::fabs(arc.weight.Value());
      // Later arcs with an input label already seen at this state are dropped.
      if (labels.insert(arc.ilabel).second) out.AddArc(s, arc);
    }
  }
  return out;
}

// The seeds vary the size: acceptors on even seeds, cyclic FSTs on every third seed.
TEST_F(MinimizeTest, RandomDeterministicFsts) {
  for (uint32_t seed = 0; seed < 300; ++seed) {
    testing::RandomFstOptions opts;
    opts.nstates = 4 + seed % 5;
    opts.narcs = 6 + seed % 9;
    opts.acceptor = seed % 2 == 0;
    opts.acyclic = seed % 3 != 0;
    const VectorFst<StdArc> input =
        MakeDeterministic(testing::RandomFst(seed, opts), opts.acyclic);
    SCOPED_TRACE(seed);
    VectorFst<StdArc> fst = input;
    Minimize(&fst);
    ASSERT_FALSE(fst.Properties(kError, false)) << Describe(input);
    EXPECT_TRUE(InputDeterministic(fst)) << Describe(fst);
    // Only pushing adds a state (a new start state where arcs enter the
    // start); factoring adds states for strings of several output labels.
    if (opts.acceptor) EXPECT_LE(fst.NumStates(), input.NumStates() + 1);
    if (opts.acyclic) {
      EXPECT_TRUE(SamePaths(Paths(input), Paths(fst), 1.0F / 1024))
          << Describe(input) << Describe(fst);
    }
    // Minimization must be idempotent: a second run keeps the state and arc counts.
    VectorFst<StdArc> again = fst;
    Minimize(&again);
    EXPECT_EQ(again.NumStates(), fst.NumStates());
    EXPECT_EQ(NumArcs(again), NumArcs(fst));
    if (opts.acyclic) {
      EXPECT_TRUE(SamePaths(Paths(fst), Paths(again), 1.0F / 1024));
    }
  }
}

}  // namespace
}  // namespace nlp_fst
