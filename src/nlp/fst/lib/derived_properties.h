// The property words of FSTs computed from others: the bits that are certain
// to hold from the operands' words alone, without looking at any state. A bit
// that is not returned says nothing about the result.

#ifndef NLP_FST_LIB_DERIVED_PROPERTIES_H_
#define NLP_FST_LIB_DERIVED_PROPERTIES_H_

#include <cstdint>

namespace nlp_fst {

// The composition of an FST with properties props1 and one with props2.
uint64_t ComposeProperties(uint64_t props1, uint64_t props2);

// The determinization of an FST with properties props;
// has_subsequential_label is true when it adds a final-output label.
uint64_t DeterminizeProperties(uint64_t props, bool has_subsequential_label);

// The projection of an FST with properties props onto its input labels
// (project_input) or its output labels.
uint64_t ProjectProperties(uint64_t props, bool project_input);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_DERIVED_PROPERTIES_H_
