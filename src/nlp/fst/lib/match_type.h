// The side on which a matcher finds arcs.

#ifndef NLP_FST_LIB_MATCH_TYPE_H_
#define NLP_FST_LIB_MATCH_TYPE_H_

#include <cstdint>

namespace nlp_fst {

// Matcher flags that the choice of the searched side in composition reads.
constexpr uint32_t kMatcherPrefersMatch = 0x1;   // Prefers to be searched.
constexpr uint32_t kMatcherRequiresMatch = 0x2;  // Must be searched.

enum MatchType {
  kMatchInput = 0,    // Matches on input labels.
  kMatchOutput = 1,   // Matches on output labels.
  kMatchBoth = 2,     // Matches on both labels.
  kMatchNone = 3,     // Does not match.
  kMatchUnknown = 4,  // The side is not known.
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_MATCH_TYPE_H_
