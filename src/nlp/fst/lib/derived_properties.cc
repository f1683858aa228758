/*
 * Computes the property words of composed, determinized and projected FSTs by bit arithmetic on
 * the operands' words alone. Each function starts from the error bit and the bits its operation
 * preserves, then adds bits the operation guarantees. Projection does this through two constant
 * per-side tables, each of which copies a side's bit onto both sides.
 */
#include "nlp/fst/lib/derived_properties.h"

#include <cstddef>

#include "nlp/fst/lib/properties.h"

namespace nlp_fst {

uint64_t ComposeProperties(uint64_t props1, uint64_t props2) {
  // Most bits hold for the composition only when both operands have them.
  const uint64_t both = props1 & props2;
  uint64_t props = (props1 | props2) & kError;
  props |= both & (kAcyclic | kAcyclicAtInitialState);
  // Accessibility is set whatever the operands say.
  props |= kAccessible;
  if (both & kAcceptor) {
    props |= kAcceptor;
    props |=
        both & (kNoInputOutputEpsilons | kNoInputEpsilons | kNoOutputEpsilons);
    if (both & kNoInputEpsilons) {
      props |= both & (kInputDeterministic | kOutputDeterministic);
    }
  } else {
    // Example: props1 = kAcceptor | kNoInputEpsilons | kInputDeterministic with props2 =
    // kNoInputEpsilons | kInputDeterministic lacks a shared kAcceptor. The result is
    // kNoInputEpsilons | kInputDeterministic | kAccessible.
    props |= both & kNoInputEpsilons;
    if (both & kNoInputEpsilons) props |= both & kInputDeterministic;
  }
  return props;
}

uint64_t DeterminizeProperties(uint64_t props, bool has_subsequential_label) {
  uint64_t out = props & (kAcceptor | kError | kAcyclic |
                          kAcyclicAtInitialState | kCoaccessible | kString);
  out |= kAccessible;
  if ((props & (kAcceptor | kNoInputEpsilons)) || has_subsequential_label) {
    out |= kInputDeterministic;
  }
  if (props & kNoInputEpsilons) {
    out |= props & kNoInputOutputEpsilons;
    if (has_subsequential_label) out |= kNoInputEpsilons;
  }
  // The "has" bits of the input carry over only when the input is accessible.
  if (props & kAccessible) {
    out |= props & (kNotAcceptor | kInputOutputEpsilons | kInputEpsilons |
                    kOutputEpsilons | kCyclic);
  }
  if (props & kAcceptor) out |= props & (kNoInputEpsilons | kNoOutputEpsilons);
  return out;
}

namespace {

// Bits 32 to 45, "weighted" to "not string": untouched by relabelling.
constexpr uint64_t kLabelFreeProperties = 0x00003FFF00000000ULL;

// For one side of a projection: the side's bit, and what it sets in the
// result (itself and its twins).
struct SideRule {
  uint64_t from;
  uint64_t to;
};

}  // namespace

uint64_t ProjectProperties(uint64_t props, bool project_input) {
  // A projection is always an acceptor.
  uint64_t out = kAcceptor;
  out |= props & (kExpanded | kMutable | kError | kLabelFreeProperties);
  static constexpr SideRule kInputRules[] = {
      {kInputDeterministic, kInputDeterministic | kOutputDeterministic},
      {kNonInputDeterministic,
       kNonInputDeterministic | kNonOutputDeterministic},
      {kInputEpsilons, kInputEpsilons | kOutputEpsilons | kInputOutputEpsilons},
      {kNoInputEpsilons,
       kNoInputEpsilons | kNoOutputEpsilons | kNoInputOutputEpsilons},
      {kInputLabelSorted, kInputLabelSorted | kOutputLabelSorted},
      {kNotInputLabelSorted, kNotInputLabelSorted | kNotOutputLabelSorted},
  };
  static constexpr SideRule kOutputRules[] = {
      {kOutputDeterministic, kOutputDeterministic | kInputDeterministic},
      {kNonOutputDeterministic,
       kNonOutputDeterministic | kNonInputDeterministic},
      {kOutputEpsilons,
       kOutputEpsilons | kInputEpsilons | kInputOutputEpsilons},
      {kNoOutputEpsilons,
       kNoOutputEpsilons | kNoInputEpsilons | kNoInputOutputEpsilons},
      {kOutputLabelSorted, kOutputLabelSorted | kInputLabelSorted},
      {kNotOutputLabelSorted, kNotOutputLabelSorted | kNotInputLabelSorted},
  };
  const SideRule* rules = project_input ? kInputRules : kOutputRules;
  // Both tables have six rows, so kInputRules' length bounds either one. Example: projecting the
  // input with kInputLabelSorted yields kAcceptor | kInputLabelSorted | kOutputLabelSorted.
  for (size_t i = 0; i < sizeof(kInputRules) / sizeof(kInputRules[0]); ++i) {
    if (props & rules[i].from) out |= rules[i].to;
  }
  return out;
}

}  // namespace nlp_fst
