/*
 * Checks at compile time that each property mask equals the union of the named bits it stands for,
 * so a mistyped hex word fails the build. It also holds the bit-name table and defines
 * CompatProperties, which TestProperties calls to compare a stored word with a freshly computed
 * one. The closing macro lines make the template instances for StdArc, LogArc and Log64Arc that
 * the header declares extern, so other files link against these instead of instantiating their
 * own.
 */
#include "nlp/fst/lib/properties.h"

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/properties-inl.h"

namespace nlp_fst {

// The masks are fixed words; check that each holds the bits it is meant to.
static_assert(kFstProperties == (kBinaryProperties | kTrinaryProperties),
              "kFstProperties");
// Every trinary bit is the positive or the negative member of a pair; nothing else sits in the
// trinary range.
static_assert(kTrinaryProperties ==
                  (kPosTrinaryProperties | kNegTrinaryProperties),
              "trinary halves");
// KnownBits relies on this: shifting the set positive bits left by one, or the set negative bits
// right by one, marks the partner of each as known.
static_assert((kPosTrinaryProperties << 1) == kNegTrinaryProperties,
              "pairs are adjacent");
// These are the cyclicity, initial-state cyclicity, accessibility and coaccessibility pairs, the
// only ones ComputeProperties leaves to the depth-first search; top sorting is found by the arc
// pass instead.
static_assert(kDfsProperties ==
                  (kCyclic | kAcyclic | kCyclicAtInitialState |
                   kAcyclicAtInitialState | kAccessible | kNotAccessible |
                   kCoaccessible | kNotCoaccessible),
              "kDfsProperties");
static_assert(kCopyProperties == (kError | kTrinaryProperties),
              "kCopyProperties");
// An FST with no states has no arc to break any of these claims, and the search finds no cycle and
// no state that fails to reach or be reached; the empty-FST test checks that ComputeProperties
// gives exactly this word.
static_assert(kNullProperties ==
                  (kAcceptor | kInputDeterministic | kOutputDeterministic |
                   kNoInputOutputEpsilons | kNoInputEpsilons |
                   kNoOutputEpsilons | kInputLabelSorted | kOutputLabelSorted |
                   kUnweighted | kAcyclic | kAcyclicAtInitialState |
                   kTopSorted | kAccessible | kCoaccessible | kString),
              "kNullProperties");
// Changing the start state can change what is reachable, whether a cycle passes through the start,
// and whether the start is state 0 as the string check requires, so those pairs are dropped.
static_assert(kSetStartProperties ==
                  (kFstProperties &
                   ~(kCyclicAtInitialState | kAcyclicAtInitialState |
                     kAccessible | kNotAccessible | kString | kNotString)),
              "kSetStartProperties");
// Final weights decide which states reach a final state and where a string may end, so
// coaccessibility and both string bits are dropped.
static_assert(kSetFinalProperties ==
                  (kFstProperties &
                   ~(kCoaccessible | kNotCoaccessible | kString | kNotString)),
              "kSetFinalProperties");
// A new state can only take away the positive accessible, coaccessible and string claims, so just
// those are dropped; a negative claim such as not accessible stays true.
static_assert(kAddStateProperties ==
                  (kFstProperties & ~(kAccessible | kCoaccessible | kString)),
              "kAddStateProperties");
// One more arc can repeat a label at its state, close a cycle, or make a state reachable or
// coaccessible, so those claims are dropped; AddArcProperties sets the label, weight and sort bits
// itself and restores acyclic while the word stays top sorted.
static_assert(kAddArcProperties ==
                  (kFstProperties &
                   ~(kInputDeterministic | kOutputDeterministic | kAcyclic |
                     kAcyclicAtInitialState | kNotAccessible |
                     kNotCoaccessible | kString | kNotString)),
              "kAddArcProperties");
// Only the label and weight pairs survive an arc replacement, which SetArcProperties then updates
// from the old and new arc; sorting, determinism and every search bit are dropped.
static_assert(kSetArcProperties ==
                  (kBinaryProperties | kAcceptor | kNotAcceptor |
                   kInputOutputEpsilons | kNoInputOutputEpsilons |
                   kInputEpsilons | kNoInputEpsilons | kOutputEpsilons |
                   kNoOutputEpsilons | kWeighted | kUnweighted),
              "kSetArcProperties");
// Deleting states can remove a violation but never create one, so these positive bits stay and
// their negatives are dropped; accessibility and coaccessibility are dropped because removed
// states can cut paths.
static_assert(kDeleteStatesProperties ==
                  (kBinaryProperties | kAcceptor | kInputDeterministic |
                   kOutputDeterministic | kNoInputOutputEpsilons |
                   kNoInputEpsilons | kNoOutputEpsilons | kInputLabelSorted |
                   kOutputLabelSorted | kUnweighted | kAcyclic |
                   kAcyclicAtInitialState | kTopSorted),
              "kDeleteStatesProperties");
// Removing arcs never makes a state reachable or coaccessible, so the two negative claims also
// stay valid.
static_assert(kDeleteArcsProperties ==
                  (kDeleteStatesProperties | kNotAccessible | kNotCoaccessible),
              "kDeleteArcsProperties");

// Indexed by bit number; the empty texts fill the unused positions 3 to 15 so that bit 16 lands on
// acceptor.
const char* const PropertyNames[] = {
    // Binary properties.
    "expanded", "mutable", "error", "", "", "", "", "", "", "", "", "", "", "",
    "", "",
    // Trinary properties.
    "acceptor", "not acceptor", "input deterministic",
    "non input deterministic", "output deterministic",
    "non output deterministic", "input/output epsilons",
    "no input/output epsilons", "input epsilons", "no input epsilons",
    "output epsilons", "no output epsilons", "input label sorted",
    "not input label sorted", "output label sorted", "not output label sorted",
    "weighted", "unweighted", "cyclic", "acyclic", "cyclic at initial state",
    "acyclic at initial state", "top sorted", "not top sorted", "accessible",
    "not accessible", "coaccessible", "not coaccessible", "string",
    "not string"};

// Sixteen binary slots plus thirty trinary names make 46; a name added or lost would shift every
// later entry.
static_assert(sizeof(PropertyNames) / sizeof(PropertyNames[0]) == 46,
              "one name per defined bit");

bool CompatProperties(uint64_t props1, uint64_t props2) {
  // Bits that both words know but set differently. KnownBits yields only defined bits, so every
  // index reached below is at most 45. Example: props1 = acceptor | error and props2 = not
  // acceptor give the error bit and both acceptor bits.
  const uint64_t differ =
      KnownBits(props1) & KnownBits(props2) & (props1 ^ props2);
  if (differ == 0) return true;
  // Ascending order, so the log lines come out by bit number, which the test's expected text
  // relies on.
  for (int i = 0; i < 64; ++i) {
    const uint64_t bit = uint64_t{1} << i;
    if ((differ & bit) == 0) continue;
    LOG(ERROR) << "CompatProperties: mismatch: " << PropertyNames[i]
               << ": props1 = " << ((props1 & bit) ? "true" : "false")
               << ", props2 = " << ((props2 & bit) ? "true" : "false");
  }
  return false;
}

// The empty prefix turns the header's extern declarations into explicit instantiation definitions
// for these arc types.
NLP_FST_PROPERTIES_INSTANCES(, StdArc)
NLP_FST_PROPERTIES_INSTANCES(, LogArc)
NLP_FST_PROPERTIES_INSTANCES(, Log64Arc)

}  // namespace nlp_fst
