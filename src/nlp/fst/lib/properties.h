// The 64-bit property word that every FST keeps about itself.
//
// Bits 0 to 2 are plain flags, always known. Bits 16 to 45 form fifteen pairs:
// the even bit says a property holds, the odd bit says its opposite holds, and
// both clear means unknown. Mutations keep the word up to date in constant
// time through the masks and rules below; ComputeProperties finds the bits by
// a pass over a whole FST.

#ifndef NLP_FST_LIB_PROPERTIES_H_
#define NLP_FST_LIB_PROPERTIES_H_

#include <cstdint>

#include "nlp/fst/lib/arc.h"

namespace nlp_fst {

template <class A>
class Fst;

// Binary properties.
constexpr uint64_t kExpanded = 0x0000000000000001ULL;
constexpr uint64_t kMutable = 0x0000000000000002ULL;
constexpr uint64_t kError = 0x0000000000000004ULL;

// Trinary properties, each beside its opposite.
constexpr uint64_t kAcceptor = 0x0000000000010000ULL;
constexpr uint64_t kNotAcceptor = 0x0000000000020000ULL;
constexpr uint64_t kInputDeterministic = 0x0000000000040000ULL;
constexpr uint64_t kNonInputDeterministic = 0x0000000000080000ULL;
constexpr uint64_t kOutputDeterministic = 0x0000000000100000ULL;
constexpr uint64_t kNonOutputDeterministic = 0x0000000000200000ULL;
constexpr uint64_t kInputOutputEpsilons = 0x0000000000400000ULL;
constexpr uint64_t kNoInputOutputEpsilons = 0x0000000000800000ULL;
constexpr uint64_t kInputEpsilons = 0x0000000001000000ULL;
constexpr uint64_t kNoInputEpsilons = 0x0000000002000000ULL;
constexpr uint64_t kOutputEpsilons = 0x0000000004000000ULL;
constexpr uint64_t kNoOutputEpsilons = 0x0000000008000000ULL;
constexpr uint64_t kInputLabelSorted = 0x0000000010000000ULL;
constexpr uint64_t kNotInputLabelSorted = 0x0000000020000000ULL;
constexpr uint64_t kOutputLabelSorted = 0x0000000040000000ULL;
constexpr uint64_t kNotOutputLabelSorted = 0x0000000080000000ULL;
constexpr uint64_t kWeighted = 0x0000000100000000ULL;
constexpr uint64_t kUnweighted = 0x0000000200000000ULL;
constexpr uint64_t kCyclic = 0x0000000400000000ULL;
constexpr uint64_t kAcyclic = 0x0000000800000000ULL;
constexpr uint64_t kCyclicAtInitialState = 0x0000001000000000ULL;
constexpr uint64_t kAcyclicAtInitialState = 0x0000002000000000ULL;
constexpr uint64_t kTopSorted = 0x0000004000000000ULL;
constexpr uint64_t kNotTopSorted = 0x0000008000000000ULL;
constexpr uint64_t kAccessible = 0x0000010000000000ULL;
constexpr uint64_t kNotAccessible = 0x0000020000000000ULL;
constexpr uint64_t kCoaccessible = 0x0000040000000000ULL;
constexpr uint64_t kNotCoaccessible = 0x0000080000000000ULL;
constexpr uint64_t kString = 0x0000100000000000ULL;
constexpr uint64_t kNotString = 0x0000200000000000ULL;

// Partition of the word.
constexpr uint64_t kBinaryProperties = 0x0000000000000007ULL;
constexpr uint64_t kTrinaryProperties = 0x00003FFFFFFF0000ULL;
constexpr uint64_t kPosTrinaryProperties = 0x0000155555550000ULL;
constexpr uint64_t kNegTrinaryProperties = 0x00002AAAAAAA0000ULL;
// Every defined bit.
constexpr uint64_t kFstProperties = 0x00003FFFFFFF0007ULL;
// The bits that the depth-first search settles.
constexpr uint64_t kDfsProperties = 0x00000F3C00000000ULL;

// What a copy of an FST keeps: "error" and every trinary bit.
constexpr uint64_t kCopyProperties = 0x00003FFFFFFF0004ULL;
// The trinary bits of an FST with no states.
constexpr uint64_t kNullProperties = 0x0000156A5A950000ULL;

// For each kind of change, the bits that stay valid: a mutation keeps the word
// AND the mask and may then set bits of its own.
constexpr uint64_t kSetStartProperties = 0x00000CCFFFFF0007ULL;
constexpr uint64_t kSetFinalProperties = 0x000003FFFFFF0007ULL;
constexpr uint64_t kAddStateProperties = 0x00002AFFFFFF0007ULL;
constexpr uint64_t kAddArcProperties = 0x000005D7FFEB0007ULL;
constexpr uint64_t kSetArcProperties = 0x000000030FC30007ULL;
constexpr uint64_t kDeleteStatesProperties = 0x0000006A5A950007ULL;
constexpr uint64_t kDeleteArcsProperties = 0x00000A6A5A950007ULL;

// The texts of the bits, indexed by bit number (0 to 45); bits 3 to 15 have
// the empty text.
extern const char* const PropertyNames[];

// The bits of a word that are known: the binary bits, and both bits of every
// pair of which one is set.
constexpr uint64_t KnownBits(uint64_t props) {
  return kBinaryProperties | (props & kTrinaryProperties) |
         ((props & kPosTrinaryProperties) << 1) |
         ((props & kNegTrinaryProperties) >> 1);
}

// True when the two words agree on every bit that both know; otherwise logs
// one ERROR line per differing bit and returns false.
bool CompatProperties(uint64_t props1, uint64_t props2);

// Finds the bits under mask by a pass over fst (and a depth-first search when
// a search bit is asked). *known receives the bits that the result settles.
// With use_stored, a stored word that already knows every asked bit is
// returned unchanged.
template <class Arc>
uint64_t ComputeProperties(const Fst<Arc>& fst, uint64_t mask, uint64_t* known,
                           bool use_stored);

// What an FST's Properties(mask, true) calls. With the flag
// fst_verify_properties set, recomputes the bits from scratch and ends the
// process when the stored word contradicts them.
template <class Arc>
uint64_t TestProperties(const Fst<Arc>& fst, uint64_t mask, uint64_t* known);

// The word after arc is appended to state s; prev_arc is the arc that was
// last at s, or null when s had none.
template <class Arc>
uint64_t AddArcProperties(uint64_t props, typename Arc::StateId s,
                          const Arc& arc, const Arc* prev_arc);

// The word after a final weight changes from old_weight to new_weight.
template <class Weight>
uint64_t SetFinalProperties(uint64_t props, Weight old_weight,
                            Weight new_weight);

// The instances the system uses, made in properties.cc.
#define NLP_FST_PROPERTIES_INSTANCES(PREFIX, A)                                \
  PREFIX template uint64_t ComputeProperties(const Fst<A>&, uint64_t,          \
                                             uint64_t*, bool);                 \
  PREFIX template uint64_t TestProperties(const Fst<A>&, uint64_t, uint64_t*); \
  PREFIX template uint64_t AddArcProperties(uint64_t, A::StateId, const A&,    \
                                            const A*);                         \
  PREFIX template uint64_t SetFinalProperties(uint64_t, A::Weight, A::Weight);
NLP_FST_PROPERTIES_INSTANCES(extern, StdArc)
NLP_FST_PROPERTIES_INSTANCES(extern, LogArc)
NLP_FST_PROPERTIES_INSTANCES(extern, Log64Arc)

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_PROPERTIES_H_
