/*
 * Tests the property word: the KnownBits rule and the name table, ComputeProperties on a table of
 * small FSTs with one expected bit each, which passes run for which mask, and the use_stored
 * shortcut. It also pins the exact log output of CompatProperties, the constant-time update rules
 * for adding an arc and setting a final weight, and the verifying query path through the
 * fst_verify_properties flag. The last tests fix the words that ComposeProperties,
 * DeterminizeProperties and ProjectProperties give. MakeFst arc tuples read, as the case names
 * bear out, source, input label, output label, weight and destination; its optional last list
 * holds final states with weights.
 */
#include "nlp/fst/lib/properties.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/derived_properties.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst_test_util.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using testing::LazyTestFst;
using testing::MakeFst;

// Tropical Zero; tropical One is 0, so an arc of weight 0 or kInf counts as unweighted.
const float kInf = std::numeric_limits<float>::infinity();

// Computes from scratch, ignoring the stored word; known is optional for callers that only want
// the bits.
uint64_t Compute(const Fst<StdArc>& fst, uint64_t mask = kFstProperties,
                 uint64_t* known = nullptr) {
  uint64_t unused;
  return ComputeProperties(fst, mask, known ? known : &unused, false);
}

// A set bit makes its pair known, an empty trinary half makes nothing beyond the binary bits
// known, and a word with one member of every pair knows every defined bit.
TEST(PropertiesTest, KnownBitsCoverBothBitsOfEverySetPair) {
  EXPECT_EQ(KnownBits(0), kBinaryProperties);
  EXPECT_EQ(KnownBits(kAcceptor), kBinaryProperties | kAcceptor | kNotAcceptor);
  // kError lies in the binary range, which counts as known whether set or not.
  EXPECT_EQ(KnownBits(kNotString | kError),
            kBinaryProperties | kString | kNotString);
  EXPECT_EQ(KnownBits(kNullProperties), kFstProperties);
  // Bits above 45 are undefined and are never reported as known.
  EXPECT_EQ(KnownBits(~uint64_t{0}), kFstProperties);
}

// Spot checks at the ends of each region catch a shifted table.
TEST(PropertiesTest, NamesTable) {
  EXPECT_STREQ(PropertyNames[0], "expanded");
  EXPECT_STREQ(PropertyNames[2], "error");
  EXPECT_STREQ(PropertyNames[3], "");
  EXPECT_STREQ(PropertyNames[15], "");
  EXPECT_STREQ(PropertyNames[16], "acceptor");
  EXPECT_STREQ(PropertyNames[22], "input/output epsilons");
  EXPECT_STREQ(PropertyNames[37], "acyclic at initial state");
  EXPECT_STREQ(PropertyNames[45], "not string");
}

// With no states, neither pass finds anything to contradict, so the trinary half is exactly
// kNullProperties; the binary bits come from the VectorFst's stored word.
TEST(PropertiesTest, EmptyFstHasTheNullProperties) {
  const VectorFst<StdArc> fst;
  uint64_t known = 0;
  const uint64_t props = Compute(fst, kFstProperties, &known);
  EXPECT_EQ(props & kTrinaryProperties, kNullProperties);
  EXPECT_EQ(props & kBinaryProperties, kExpanded | kMutable);
  EXPECT_EQ(known, kFstProperties);
}

// One property of one FST, computed from scratch: the bit and not its
// opposite when it holds, else the opposite.
struct BitCase {
  const char* name;
  VectorFst<StdArc> fst;
  uint64_t bit;  // The even bit of the pair.
  // When false, the odd partner c.bit << 1 must be set instead of c.bit.
  bool holds;
};

TEST(PropertiesTest, ComputedBitsTable) {
  // String traces: the chain 0 to 1 to 2 with only state 2 final passes every check; starting at 1
  // fails the start-at-0 test; making 1 final sets nfinal, so state 2 after it fails; a second arc
  // at 0 gives narcs 2 at a non-final state; a non-final state with no arcs has narcs 0. Epsilon
  // counts as an ordinary label for determinism, equal neighbours keep a state sorted, and without
  // a start state the search bits hold vacuously.
  const std::vector<BitCase> cases = {
      {"chain is a string",
       MakeFst(3, 0, {{0, 1, 1, 0, 1}, {1, 2, 2, 0, 2}}, {{2, 0}}), kString,
       true},
      {"chain starting at 1",
       MakeFst(3, 1, {{0, 1, 1, 0, 1}, {1, 2, 2, 0, 2}}, {{2, 0}}), kString,
       false},
      {"chain with a final middle state",
       MakeFst(3, 0, {{0, 1, 1, 0, 1}, {1, 2, 2, 0, 2}}, {{1, 0}, {2, 0}}),
       kString, false},
      {"chain with a second arc at 0",
       MakeFst(3, 0, {{0, 1, 1, 0, 1}, {0, 3, 3, 0, 1}, {1, 2, 2, 0, 2}},
               {{2, 0}}),
       kString, false},
      {"single final state", MakeFst(1, 0, {}, {{0, 0}}), kString, true},
      {"non-final state without arcs", MakeFst(2, 0, {{0, 1, 1, 0, 1}}),
       kString, false},
      {"two input epsilons at a state",
       MakeFst(2, 0, {{0, 0, 1, 0, 1}, {0, 0, 2, 0, 1}}), kInputDeterministic,
       false},
      {"one epsilon per state",
       MakeFst(3, 0, {{0, 0, 1, 0, 1}, {1, 0, 2, 0, 2}}), kInputDeterministic,
       true},
      {"same output label twice",
       MakeFst(2, 0, {{0, 1, 3, 0, 1}, {0, 2, 3, 0, 1}}), kOutputDeterministic,
       false},
      {"labels 3 3 5",
       MakeFst(2, 0, {{0, 3, 3, 0, 1}, {0, 3, 3, 0, 1}, {0, 5, 5, 0, 1}}),
       kInputLabelSorted, true},
      {"labels 5 3", MakeFst(2, 0, {{0, 5, 5, 0, 1}, {0, 3, 3, 0, 1}}),
       kInputLabelSorted, false},
      {"sorting is per state",
       MakeFst(3, 0, {{0, 5, 5, 0, 1}, {1, 3, 3, 0, 2}}), kInputLabelSorted,
       true},
      {"output labels 2 1", MakeFst(2, 0, {{0, 1, 2, 0, 1}, {0, 2, 1, 0, 1}}),
       kOutputLabelSorted, false},
      {"negative labels sort signed",
       MakeFst(2, 0, {{0, -5, -5, 0, 1}, {0, 3, 3, 0, 1}}), kInputLabelSorted,
       true},
      {"arc weights zero and one",
       MakeFst(2, 0, {{0, 1, 1, kInf, 1}, {0, 1, 1, 0, 1}}), kWeighted, false},
      {"arc weight 0.5", MakeFst(2, 0, {{0, 1, 1, 0.5F, 1}}), kWeighted, true},
      {"final weight 0.5", MakeFst(1, 0, {}, {{0, 0.5F}}), kWeighted, true},
      {"transducer arc", MakeFst(2, 0, {{0, 1, 2, 0, 1}}), kAcceptor, false},
      {"input/output epsilon", MakeFst(2, 0, {{0, 0, 0, 0, 1}}),
       kInputOutputEpsilons, true},
      {"input epsilon only", MakeFst(2, 0, {{0, 0, 5, 0, 1}}),
       kInputOutputEpsilons, false},
      {"output epsilon", MakeFst(2, 0, {{0, 5, 0, 0, 1}}), kOutputEpsilons,
       true},
      {"self-loop is not top sorted", MakeFst(2, 0, {{1, 1, 1, 0, 1}}),
       kTopSorted, false},
      {"self-loop is a cycle",
       MakeFst(2, 0, {{0, 1, 1, 0, 1}, {1, 1, 1, 0, 1}}), kCyclic, true},
      {"self-loop away from the start",
       MakeFst(2, 0, {{0, 1, 1, 0, 1}, {1, 1, 1, 0, 1}}), kCyclicAtInitialState,
       false},
      {"self-loop at the start", MakeFst(1, 0, {{0, 1, 1, 0, 0}}),
       kCyclicAtInitialState, true},
      {"backward arc without a cycle", MakeFst(2, 1, {{1, 1, 1, 0, 0}}),
       kAcyclic, true},
      {"unreachable state", MakeFst(2, 0, {}, {{0, 0}, {1, 0}}), kAccessible,
       false},
      {"dead end", MakeFst(2, 0, {{0, 1, 1, 0, 1}}, {{0, 0}}), kCoaccessible,
       false},
      {"no start state: accessible", MakeFst(2, -1, {{0, 1, 1, 0, 1}}),
       kAccessible, true},
      {"no start state: coaccessible", MakeFst(2, -1, {{0, 1, 1, 0, 1}}),
       kCoaccessible, true},
      {"no start state: acyclic", MakeFst(1, -1, {{0, 1, 1, 0, 0}}), kAcyclic,
       true},
  };
  for (const BitCase& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t known = 0;
    const uint64_t props = Compute(c.fst, kFstProperties, &known);
    // The mask is every bit, so the arc pass, the determinism check and the search all run, and
    // known must cover the whole word.
    EXPECT_EQ(known, kFstProperties);
    // For kString, a failing case expects kNotString, its partner one position up.
    const uint64_t expected = c.holds ? c.bit : c.bit << 1;
    EXPECT_EQ(props & (c.bit | c.bit << 1), expected);
    // Walking the same FST through iterator objects finds the same word.
    const LazyTestFst lazy(c.fst);
    // Only the trinary half is compared, since the binary bits come from each FST's own stored
    // word.
    EXPECT_EQ(Compute(lazy) & kTrinaryProperties, props & kTrinaryProperties);
  }
}

// The stored word claims cyclic and not acceptor, both false for two identical 1:1 arcs from 0 to
// 1; which claims survive shows which passes ran.
TEST(PropertiesTest, OnlyTheAskedPassesRun) {
  VectorFst<StdArc> fst = MakeFst(2, 0, {{0, 1, 1, 0, 1}, {0, 1, 1, 0, 1}});
  // Stored word with a wrong claim that a pass would correct.
  fst.SetProperties(kCyclic | kNotAcceptor,
                    kCyclic | kAcyclic | kAcceptor | kNotAcceptor);
  const uint64_t stored = fst.Properties(kFstProperties, false);

  uint64_t known = 0;
  // A binary-only mask runs no pass, so just the binary bits are returned and known.
  EXPECT_EQ(ComputeProperties(fst, kBinaryProperties, &known, false),
            stored & kBinaryProperties);
  EXPECT_EQ(known, kBinaryProperties);
  // With use_stored, the binary bits are always known, so the stored word comes back whole, wrong
  // claims included.
  EXPECT_EQ(ComputeProperties(fst, kBinaryProperties, &known, true), stored);

  // The arc pass alone: the search bits and determinism stay unknown.
  const uint64_t props = ComputeProperties(fst, kAcceptor, &known, false);
  // The arc pass finds acceptor from scratch, overriding the stored not-acceptor claim; the stored
  // cyclic claim is not carried into the result.
  EXPECT_EQ(props & (kAcceptor | kNotAcceptor), kAcceptor);
  EXPECT_EQ(known & kDfsProperties, 0u);
  EXPECT_EQ(props & kDfsProperties, 0u);
  // Neither determinism bit is in the mask, so that pair is left clear.
  EXPECT_EQ(known & (kInputDeterministic | kOutputDeterministic), 0u);

  // The search alone.
  const uint64_t dfs = ComputeProperties(fst, kCyclic, &known, false);
  // A search-only mask skips the arc pass entirely, so only the binary and search bits are known.
  EXPECT_EQ(known, kBinaryProperties | kDfsProperties);
  // Both arcs go forward from 0 to 1, so the search finds no cycle despite the stored claim.
  EXPECT_EQ(dfs & (kCyclic | kAcyclic), kAcyclic);

  // Determinism when asked.
  EXPECT_EQ(ComputeProperties(fst, kNonInputDeterministic, &known, false) &
                (kInputDeterministic | kNonInputDeterministic),
            kNonInputDeterministic);
}

// The stored word claims acceptor and string for a 1:2 transducer arc, so a wrong claim coming
// back shows the shortcut was taken.
TEST(PropertiesTest, UseStoredReturnsAKnowingWordUnchanged) {
  VectorFst<StdArc> fst = MakeFst(2, 0, {{0, 1, 2, 0, 1}});
  fst.SetProperties(kAcceptor | kString,
                    kAcceptor | kNotAcceptor | kString | kNotString);
  const uint64_t stored = fst.Properties(kFstProperties, false);
  uint64_t known = 0;
  // Acceptor is known in the stored word, so that word is returned as is and known equals its
  // known bits.
  EXPECT_EQ(ComputeProperties(fst, kAcceptor, &known, true), stored);
  EXPECT_EQ(known, KnownBits(stored));
  // A bit the word does not know makes it compute everything asked.
  ASSERT_EQ(KnownBits(stored) & kCoaccessible, 0u);
  const uint64_t computed =
      ComputeProperties(fst, kAcceptor | kCoaccessible, &known, true);
  // The fallback does not merge the stored trinary bits, so the computed word reports the true not
  // acceptor.
  EXPECT_EQ(computed & (kAcceptor | kNotAcceptor), kNotAcceptor);
}

// Runs CompatProperties with stderr captured, returns what it logged, and passes its result out
// through result.
std::string CaptureStderr(uint64_t props1, uint64_t props2, bool* result) {
  ::testing::internal::CaptureStderr();
  *result = CompatProperties(props1, props2);
  return ::testing::internal::GetCapturedStderr();
}

TEST(PropertiesTest, CompatPropertiesComparesOnlyBitsKnownToBoth) {
  bool result = false;
  // A word with no known trinary bit is compared only on the binary bits, which agree here.
  EXPECT_EQ(CaptureStderr(kAcceptor, 0, &result), "");
  EXPECT_TRUE(result);
  // Cyclic is known only to props1 and string only to props2, so the one pair both know, acceptor,
  // agrees.
  EXPECT_EQ(CaptureStderr(kAcceptor | kCyclic, kAcceptor | kNotString, &result),
            "");
  EXPECT_TRUE(result);
  // The error bit is always known and differs; the acceptor pair is known to both and both of its
  // bits differ, giving three lines in ascending bit order.
  EXPECT_EQ(CaptureStderr(kAcceptor | kError, kNotAcceptor, &result),
            "ERROR: CompatProperties: mismatch: error: props1 = true, "
            "props2 = false\n"
            "ERROR: CompatProperties: mismatch: acceptor: props1 = true, "
            "props2 = false\n"
            "ERROR: CompatProperties: mismatch: not acceptor: props1 = false, "
            "props2 = true\n");
  EXPECT_FALSE(result);
}

// Each case feeds one arc to AddArcProperties; StdArc takes input label, output label, weight and
// destination.
TEST(PropertiesTest, AddArcRules) {
  using A = StdArc;
  const uint64_t top = kTopSorted | kAcceptor | kNonInputDeterministic |
                       kInputDeterministic | kOutputDeterministic | kString |
                       kNoInputEpsilons | kUnweighted | kInputLabelSorted;
  // Arc at state 2 to state 5 with equal labels and weight One: the arc sets nothing itself, and
  // destination 5 > 2 keeps top sorted.
  const A up(1, 1, 0, 5);
  uint64_t props = AddArcProperties<A>(top, 2, up, nullptr);
  // The mask drops acyclic, then the still top-sorted word gets acyclic and acyclic at initial
  // state back.
  EXPECT_TRUE(props & kTopSorted);
  EXPECT_TRUE(props & kAcyclic);
  EXPECT_TRUE(props & kAcyclicAtInitialState);
  // Determinism and both string bits are outside kAddArcProperties, so they end up unknown, while
  // kNonInputDeterministic is inside and survives.
  EXPECT_EQ(props & (kInputDeterministic | kOutputDeterministic | kString |
                     kNotString),
            0u);
  EXPECT_TRUE(props & kNonInputDeterministic);
  EXPECT_TRUE(props & kAcceptor);

  // At state 2, labels 2:0 make a transducer with an output epsilon, weight 0.5 is weighted,
  // destination 1 <= 2 breaks top sorting, and previous labels 3 > 2 break input sorting.
  const A down(2, 0, 0.5F, 1);
  const A prev(3, 3, 0, 4);
  props = AddArcProperties<A>(top | kAcyclic, 2, down, &prev);
  EXPECT_EQ(props & (kTopSorted | kNotTopSorted), kNotTopSorted);
  // The mask drops acyclic and the word is no longer top sorted, so nothing restores it and
  // cyclicity is unknown.
  EXPECT_EQ(props & (kAcyclic | kCyclic), 0u);
  EXPECT_EQ(props & (kAcceptor | kNotAcceptor), kNotAcceptor);
  EXPECT_EQ(props & (kInputLabelSorted | kNotInputLabelSorted),
            kNotInputLabelSorted);
  EXPECT_EQ(props & (kOutputEpsilons | kNoOutputEpsilons), kOutputEpsilons);
  EXPECT_EQ(props & (kWeighted | kUnweighted), kWeighted);
  // Input label 2 is not epsilon, so the no-input-epsilons claim is untouched.
  EXPECT_EQ(props & (kInputEpsilons | kNoInputEpsilons), kNoInputEpsilons);

  // An arc 0:0 of weight One sets all three epsilon bits and clears their opposites; error passes
  // the mask, and without top sorted no acyclic bit is added.
  const A eps(0, 0, 0, 3);
  props = AddArcProperties<A>(
      kNoInputOutputEpsilons | kNoInputEpsilons | kNoOutputEpsilons | kError, 1,
      eps, nullptr);
  EXPECT_EQ(props,
            kInputOutputEpsilons | kInputEpsilons | kOutputEpsilons | kError);
}

// The words go through SetFinalProperties under tropical weights, where One is 0 and Zero is
// infinity.
TEST(PropertiesTest, SetFinalRules) {
  using W = TropicalWeight;
  const uint64_t word = kWeighted | kCoaccessible | kString | kAcyclic;
  // The old weight 0.5 may have been the only weighted element, so weighted becomes unknown rather
  // than false; One adds nothing, and the mask drops coaccessible and string while acyclic
  // survives.
  uint64_t props = SetFinalProperties(word, W(0.5F), W::One());
  EXPECT_EQ(props & (kWeighted | kUnweighted), 0u);
  EXPECT_EQ(props & (kCoaccessible | kString), 0u);
  EXPECT_TRUE(props & kAcyclic);
  // From Zero to 2: a weighted final weight sets weighted and clears unweighted.
  props = SetFinalProperties(kUnweighted, W::Zero(), W(2));
  EXPECT_EQ(props, kWeighted);
  // Zero to One changes no weight bit, and the binary error bit is kept.
  props = SetFinalProperties(kUnweighted | kError, W::Zero(), W::One());
  EXPECT_EQ(props, kUnweighted | kError);
}

TEST(PropertiesDeathTest, VerifiedQueryEndsTheProcessOnAWrongStoredWord) {
  // The threadsafe style runs the body in a fresh process, so setting the flag inside EXPECT_EXIT
  // leaves this process's flag alone.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  VectorFst<StdArc> fst = MakeFst(2, 0, {{0, 1, 2, 0, 1}});
  // The stored word wrongly claims acceptor for a 1:2 arc; with verification on, the computed word
  // contradicts it, CompatProperties logs both bits of the pair, and LOG(FATAL) ends the process
  // with code 1.
  fst.SetProperties(kAcceptor, kAcceptor | kNotAcceptor);
  EXPECT_EXIT(
      {
        FLAGS_fst_verify_properties = true;
        fst.Properties(kAcceptor, true);
      },
      ::testing::ExitedWithCode(1),
      "ERROR: CompatProperties: mismatch: acceptor: props1 = true, props2 = "
      "false\nERROR: CompatProperties: mismatch: not acceptor: props1 = "
      "false, props2 = true\nFATAL: TestProperties: stored Fst properties "
      "incorrect \\(stored: props1, computed: props2\\)");
}

TEST(PropertiesTest, VerifiedQueryOfACorrectWordReturnsComputedBits) {
  VectorFst<StdArc> fst = MakeFst(2, 0, {{0, 1, 2, 0, 1}});
  FLAGS_fst_verify_properties = true;
  // Of the asked bits only not acceptor holds: the 1:2 arc makes a transducer and the single
  // forward arc forms no cycle.
  EXPECT_EQ(fst.Properties(kNotAcceptor | kCyclic, true), kNotAcceptor);
  // Resetting the flag keeps later tests on the unverified path.
  FLAGS_fst_verify_properties = false;
}

// Derived-FST words.

TEST(DerivedPropertiesTest, Compose) {
  // An input-deterministic, input-epsilon-free acceptor, composed with itself below.
  const uint64_t det_acceptor =
      kAcceptor | kNoInputEpsilons | kInputDeterministic;
  // These bits are expected to be kept, with kAccessible added.
  EXPECT_EQ(ComposeProperties(det_acceptor, det_acceptor),
            kAcceptor | kNoInputEpsilons | kInputDeterministic | kAccessible);
  EXPECT_EQ(ComposeProperties(det_acceptor | kOutputDeterministic,
                              det_acceptor | kOutputDeterministic),
            kAcceptor | kNoInputEpsilons | kInputDeterministic |
                kOutputDeterministic | kAccessible);
  // Only one acceptor: neither "acceptor" nor output determinism.
  const uint64_t props =
      ComposeProperties(det_acceptor | kOutputDeterministic,
                        kNotAcceptor | kNoInputEpsilons | kInputDeterministic |
                            kOutputDeterministic);
  EXPECT_EQ(props, kNoInputEpsilons | kInputDeterministic | kAccessible);
  // With nothing known about either operand, the result still claims accessible.
  EXPECT_EQ(ComposeProperties(0, 0), kAccessible);
  // Error passes through from one side, and acyclic is kept when both sides have it.
  EXPECT_EQ(ComposeProperties(kError | kAcyclic, kAcyclic),
            kError | kAcyclic | kAccessible);
}

TEST(DerivedPropertiesTest, Determinize) {
  // For an input word with no known bits, the boolean alone decides whether input determinism is
  // claimed; kAccessible appears in every case.
  EXPECT_EQ(DeterminizeProperties(0, true), kInputDeterministic | kAccessible);
  EXPECT_EQ(DeterminizeProperties(0, false), kAccessible);
  EXPECT_EQ(
      DeterminizeProperties(kNoInputEpsilons | kNoInputOutputEpsilons, true),
      kAccessible | kInputDeterministic | kNoInputOutputEpsilons |
          kNoInputEpsilons);
  EXPECT_EQ(DeterminizeProperties(
                kAccessible | kCyclic | kInputEpsilons | kNotAcceptor | kString,
                false),
            kAccessible | kCyclic | kInputEpsilons | kNotAcceptor | kString);
  // Here cyclic and input epsilons are not carried over, unlike the case above, whose input also
  // claimed accessible.
  EXPECT_EQ(DeterminizeProperties(kCyclic | kInputEpsilons, false),
            kAccessible);
  // An acceptor input yields input determinism even with false.
  EXPECT_EQ(DeterminizeProperties(kAcceptor | kNoOutputEpsilons, false),
            kAcceptor | kAccessible | kInputDeterministic | kNoOutputEpsilons);
}

TEST(DerivedPropertiesTest, Project) {
  // With false, the output-side claims are copied to the input side, giving an acceptor with no
  // input/output epsilons.
  EXPECT_EQ(ProjectProperties(kOutputLabelSorted | kNoOutputEpsilons, false),
            kAcceptor | kInputLabelSorted | kOutputLabelSorted |
                kNoInputEpsilons | kNoOutputEpsilons | kNoInputOutputEpsilons);
  // With true, the input-side claims, negative ones included, are copied to the output side, and
  // the binary bits pass through.
  EXPECT_EQ(ProjectProperties(kInputEpsilons | kNonInputDeterministic |
                                  kNotOutputLabelSorted | kExpanded | kError,
                              true),
            kAcceptor | kInputEpsilons | kOutputEpsilons |
                kInputOutputEpsilons | kNonInputDeterministic |
                kNonOutputDeterministic | kExpanded | kError);
  // Weight and search bits pass through, and a not-acceptor input still yields acceptor.
  EXPECT_EQ(
      ProjectProperties(kWeighted | kCyclic | kNotString | kNotAcceptor, true),
      kAcceptor | kWeighted | kCyclic | kNotString);
  // No undefined bit leaks out, even from an all-ones word, and not acceptor is never set.
  EXPECT_EQ(ProjectProperties(~uint64_t{0}, true) & ~kFstProperties, 0u);
  EXPECT_EQ(ProjectProperties(~uint64_t{0}, false) & kNotAcceptor, 0u);
}

}  // namespace
}  // namespace nlp_fst
