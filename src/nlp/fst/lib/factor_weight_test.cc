/*
 * Tests FactorWeightFst over left Gallic arcs: how LeftGallicFactor splits a string weight, and
 * how the lazy factored FST spreads a multi-label arc or final weight over a chain of one-label
 * arcs. Expected results are compared as listings from Text, which also expands every state, so
 * state numbers follow the order in which states are found from the start. Other cases cover the
 * factor modes, missing starts, error inputs, properties and copies, and a randomized trip through
 * ToGallicMapper, Push and FromGallicMapper that must keep the paths.
 */
#include "nlp/fst/lib/factor_weight.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/arc_map.h"
#include "nlp/fst/lib/fst_test_util.h"
#include "nlp/fst/lib/gallic_mappers.h"
#include "nlp/fst/lib/gallic_test_util.h"
#include "nlp/fst/lib/path_oracle_test_util.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/push.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using testing::LG;
using Factored = FactorWeightFst<LeftGallicArc, LeftGallicFactor>;

// Labels of the string weights; a string of them prints joined by underscores, so LG({kX, kY, kZ},
// ...) reads 1_2_3 in the listings.
constexpr int kX = 1, kY = 2, kZ = 3;

// Prints the string part, a comma, then the tropical value; Zero prints as Infinity,inf below.
std::string Str(const LeftGallicWeight& w) {
  std::ostringstream text;
  text << w.Value1() << "," << w.Value2().Value();
  return text.str();
}

// The states of a Gallic FST in iteration order: final weight and arcs.
std::string Text(const Fst<LeftGallicArc>& fst) {
  std::ostringstream text;
  text << "start " << fst.Start() << "\n";
  for (StateIterator<Fst<LeftGallicArc>> siter(fst); !siter.Done();
       siter.Next()) {
    const int s = siter.Value();
    text << s << ": final " << Str(fst.Final(s)) << ";";
    for (ArcIterator<Fst<LeftGallicArc>> aiter(fst, s); !aiter.Done();
         aiter.Next()) {
      const LeftGallicArc& arc = aiter.Value();
      text << " " << arc.ilabel << ":" << arc.olabel << "/" << Str(arc.weight)
           << "->" << arc.nextstate;
    }
    text << "\n";
  }
  return text.str();
}

// 0 -(5, x y z, 2)-> 1, 1 final One.
VectorFst<LeftGallicArc> LongArc() {
  VectorFst<LeftGallicArc> fst;
  fst.AddState();
  fst.AddState();
  fst.SetStart(0);
  fst.AddArc(0, LeftGallicArc(5, 5, LG({kX, kY, kZ}, 2), 1));
  fst.SetFinal(1, LeftGallicWeight::One());
  return fst;
}

TEST(GallicFactorTest, SplitsOnceIntoFirstLabelAndRest) {
  LeftGallicFactor factor(LG({kX, kY, kZ}, 2));
  ASSERT_FALSE(factor.Done());
  // The first label keeps the whole tropical weight 2 and the rest gets 0, the tropical One.
  EXPECT_EQ(factor.Value().first, LG({kX}, 2));
  EXPECT_EQ(factor.Value().second, LG({kY, kZ}, 0));
  factor.Next();
  EXPECT_TRUE(factor.Done());
  // Strings of at most one label, Zero and NoWeight are not split at all.
  for (const LeftGallicWeight& w :
       {LG({}, 1), LG({kX}, 1), LeftGallicWeight::Zero(),
        LeftGallicWeight::NoWeight()}) {
    EXPECT_TRUE(LeftGallicFactor(w).Done()) << Str(w);
  }
}

TEST(FactorWeightFstTest, LongStringsAreEmittedLabelByLabel) {
  const Factored fst(LongArc(), FactorWeightFstOptions());
  EXPECT_EQ(fst.Type(), "factor_weight");
  // The arc carries x with weight 2 into state 1, which keeps the residual y z; since input state
  // 1 is final with One, that residual leaves on a 0:0 arc carrying y, and state 2 ends with final
  // weight z.
  EXPECT_EQ(Text(fst),
            "start 0\n"
            "0: final Infinity,inf; 5:5/1,2->1\n"
            "1: final Infinity,inf; 0:0/2,0->2\n"
            "2: final 3,0;\n");
  EXPECT_EQ(fst.GetImpl()->GetElement(1).state, 1);
  EXPECT_EQ(fst.GetImpl()->GetElement(1).weight, LG({kY, kZ}, 0));
  // State 2 stands for no input state: it holds only the last piece of a final weight.
  EXPECT_EQ(fst.GetImpl()->GetElement(2).state, kNoStateId);

  // Mapped back, the final label comes out on an arc into a superfinal
  // state.
  FromGallicMapper<StdArc, kLeftString> mapper;
  VectorFst<StdArc> out;
  ArcMap(fst, &out, &mapper);
  EXPECT_FALSE(mapper.Error());
  // Each output label needs its own arc, so the last label z moves onto an arc into a fourth state
  // whose final weight is 0.
  EXPECT_EQ(testing::Describe(out),
            "4 states, start 0\n"
            "0: final inf, eps 0/0, 1 arcs: 5:1/2->1\n"
            "1: final inf, eps 1/0, 1 arcs: 0:2/0->2\n"
            "2: final inf, eps 1/0, 1 arcs: 0:3/0->3\n"
            "3: final 0, eps 0/0, 0 arcs:\n");
}

TEST(FactorWeightFstTest, ResidualComesBeforeTheNextArc) {
  VectorFst<LeftGallicArc> input = LongArc();
  input.AddState();
  input.AddArc(1, LeftGallicArc(6, 6, LG({7}, 1), 2));
  input.SetFinal(2, LeftGallicWeight::One());
  const Factored fst(input, FactorWeightFstOptions());
  // The residual y z meets the next arc's weight (7, 1); of the product y z 7, the 6:6 arc carries
  // y with weight 1 and state 2 keeps z 7. State 1's own final One yields the 0:0 arc to state 3,
  // and state 2 emits z, leaving 7 as state 4's final weight.
  EXPECT_EQ(Text(fst),
            "start 0\n"
            "0: final Infinity,inf; 5:5/1,2->1\n"
            "1: final Infinity,inf; 6:6/2,1->2 0:0/2,0->3\n"
            "2: final Infinity,inf; 0:0/3,0->4\n"
            "3: final 3,0;\n"
            "4: final 7,0;\n");
}

TEST(FactorWeightFstTest, FinalWeightsOnly) {
  VectorFst<LeftGallicArc> input = LongArc();
  input.SetFinal(1, LG({kY, kZ}, 1.5));
  const Factored fst(
      input, FactorWeightFstOptions(kDelta, kFactorModeFinalWeights, 8, 9));
  // Only final weights are split: the arc keeps 1_2_3, while state 1's final (y z, 1.5) leaves on
  // an 8:9 arc carrying y and 1.5, so z becomes state 2's final weight.
  EXPECT_EQ(Text(fst),
            "start 0\n"
            "0: final Infinity,inf; 5:5/1_2_3,2->1\n"
            "1: final Infinity,inf; 8:9/2,1.5->2\n"
            "2: final 3,0;\n");
}

TEST(FactorWeightFstTest, ModeZeroWarnsAndRenumbers) {
  VectorFst<LeftGallicArc> input;
  for (int s = 0; s < 3; ++s) input.AddState();
  input.SetStart(2);
  input.AddArc(2, LeftGallicArc(1, 1, LG({kX, kY}, 1), 0));
  input.SetFinal(0, LG({kX, kY}, 0));
  ::testing::internal::CaptureStderr();
  const Factored fst(input, FactorWeightFstOptions(kDelta, 0));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "WARNING: FactorWeightFst: factor mode is set to 0: factoring "
            "neither arc weights nor final weights.\n");
  // Nothing is split, and states are renumbered from the start: input state 2 becomes 0 and state
  // 0 becomes 1.
  EXPECT_EQ(Text(fst),
            "start 0\n"
            "0: final Infinity,inf; 1:1/1_2,1->1\n"
            "1: final 1_2,0;\n");
  EXPECT_FALSE(fst.Properties(kError, false));
}

TEST(FactorWeightFstTest, NoStartAndErrors) {
  VectorFst<LeftGallicArc> input;
  input.AddState();
  const Factored nostart(input, FactorWeightFstOptions());
  EXPECT_EQ(nostart.Start(), kNoStateId);

  VectorFst<LeftGallicArc> bad = LongArc();
  bad.SetProperties(kError, kError);
  const Factored from_bad(bad, FactorWeightFstOptions());
  // The error flag of the input passes to the result, which then has no start state.
  EXPECT_TRUE(from_bad.Properties(kError, false));
  EXPECT_EQ(from_bad.Start(), kNoStateId);
}

TEST(FactorWeightFstTest, PropertiesAndCopies) {
  VectorFst<LeftGallicArc> input = LongArc();
  input.Properties(kFstProperties, true);
  ASSERT_TRUE(input.Properties(kAccessible, false));
  const Factored fst(input,
                     FactorWeightFstOptions(CacheOptions(true, 0), kDelta, 3));
  EXPECT_EQ(fst.Properties(kFstProperties, false),
            input.Properties(kAcceptor | kAcyclic | kAccessible |
                                 kCoaccessible | kNotAcceptor | kCyclic |
                                 kInputEpsilons | kOutputEpsilons,
                             false));
  const std::string text = Text(fst);
  // Text has already expanded every state of fst; a deep copy starts with an empty cache yet keeps
  // the cache settings, while a shallow copy shares the implementation.
  std::unique_ptr<Factored> safe(fst.Copy(true));
  EXPECT_NE(safe->GetImpl(), fst.GetImpl());
  EXPECT_FALSE(safe->GetImpl()->HasArcs(0));
  EXPECT_TRUE(safe->GetImpl()->GetCacheGc());
  EXPECT_EQ(safe->GetImpl()->GetCacheLimit(), 0u);
  EXPECT_EQ(Text(*safe), text);
  std::unique_ptr<Factored> shallow(fst.Copy(false));
  EXPECT_EQ(shallow->GetImpl(), fst.GetImpl());
}

// The road of transducer minimization without the minimizing: tropical
// transducers mapped to Gallic arcs, pushed, factored and mapped back keep
// their paths.
TEST(FactorWeightFstTest, PushFactorAndMapBackKeepThePaths) {
  testing::RandomFstOptions opts;
  opts.nstates = 6;
  opts.narcs = 10;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    const VectorFst<StdArc> input = testing::RandomFst(seed, opts);
    ToGallicMapper<StdArc, kLeftString> to_gallic;
    VectorFst<LeftGallicArc> gallic;
    ArcMap(input, &gallic, &to_gallic);
    // Weights and strings move toward the initial state before factoring, and the path check must
    // hold for each of the 60 seeds.
    Push(&gallic, kReweightToInitialState, kDelta, false);
    ASSERT_FALSE(gallic.Properties(kError, false));
    const Factored factored(gallic, FactorWeightFstOptions());
    FromGallicMapper<StdArc, kLeftString> from_gallic;
    VectorFst<StdArc> out;
    ArcMap(factored, &out, &from_gallic);
    EXPECT_FALSE(from_gallic.Error());
    EXPECT_TRUE(testing::SamePaths(testing::Paths(input), testing::Paths(out)));
  }
}

}  // namespace
}  // namespace nlp_fst
