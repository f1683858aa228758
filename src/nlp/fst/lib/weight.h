// Pieces shared by every weight type of the FST library: the side of a
// division and the semiring classification flags.

#ifndef NLP_FST_LIB_WEIGHT_H_
#define NLP_FST_LIB_WEIGHT_H_

#include <cstdint>

namespace nlp_fst {

// The side on which Divide divides, for weights whose Times does not commute.
enum DivideType {
  DIVIDE_LEFT,   // w1 = w2 * result
  DIVIDE_RIGHT,  // w1 = result * w2
  DIVIDE_ANY     // either; only for commutative weights
};

// Semiring classification flags, returned by a weight type's Properties().
constexpr uint64_t kLeftSemiring = 0x1;   // Times distributes on the left.
constexpr uint64_t kRightSemiring = 0x2;  // Times distributes on the right.
constexpr uint64_t kSemiring = kLeftSemiring | kRightSemiring;
constexpr uint64_t kCommutative = 0x4;  // Times commutes.
constexpr uint64_t kIdempotent = 0x8;   // Plus(w, w) == w.
constexpr uint64_t kPath = 0x10;        // Plus(a, b) is a or b.

// The comparison step that approximate weight comparisons use throughout the
// library: 1/1024.
constexpr float kDelta = 1.0F / 1024.0F;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_WEIGHT_H_
