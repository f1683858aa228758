// Compose: the one call through which the system composes two tropical
// transducers. It builds the lazy composition (compose_fst.h) with the
// filter the options name, copies every state of it into the output, and
// trims the output when asked. The output's previous content is replaced.
//
// Failure shows as the error property of the output (whose content is then
// empty) after a library error line: fatal while fst_error_fatal is set.

#ifndef NLP_FST_LIB_COMPOSE_H_
#define NLP_FST_LIB_COMPOSE_H_

#include <cstdint>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/mutable_fst.h"

namespace nlp_fst {

enum ComposeFilterType {
  // Look-ahead composition when an operand can look ahead, else as
  // kComposeSequenceFilter.
  kComposeAutoFilter = 0,
  kComposeNullFilter = 1,         // Epsilon is a label like any other.
  kComposeSequenceFilter = 2,     // Operand 1's epsilons first.
  kComposeAltSequenceFilter = 3,  // Operand 2's epsilons first.
  kComposeMatchFilter = 4,        // Epsilons may be matched together.
};

struct ComposeOptions {
  ComposeOptions() = default;
  ComposeOptions(bool connect, int32_t filter_type)
      : connect(connect), filter_type(filter_type) {}

  bool connect = true;  // Trim the output afterwards.
  int32_t filter_type = kComposeAutoFilter;
};

void Compose(const Fst<StdArc>& fst1, const Fst<StdArc>& fst2,
             MutableFst<StdArc>* ofst,
             const ComposeOptions& opts = ComposeOptions());

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_COMPOSE_H_
