// Helpers of the tests of the Gallic machinery: Gallic weights from label
// lists, and a scope in which FST errors are not fatal.

#ifndef NLP_FST_LIB_GALLIC_TEST_UTIL_H_
#define NLP_FST_LIB_GALLIC_TEST_UTIL_H_

#include <utility>
#include <vector>

#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/gallic_fst.h"

namespace nlp_fst {
namespace testing {

// The Gallic weight of W's type with the given labels and cost.
template <class W>
W GW(std::vector<int> labels, float cost) {
  return W(typename W::StringW(labels.begin(), labels.end()), cost);
}

inline LeftGallicWeight LG(std::vector<int> labels, float cost) {
  return GW<LeftGallicWeight>(std::move(labels), cost);
}
inline RightGallicWeight RG(std::vector<int> labels, float cost) {
  return GW<RightGallicWeight>(std::move(labels), cost);
}
inline RestrictGallicWeight XG(std::vector<int> labels, float cost) {
  return GW<RestrictGallicWeight>(std::move(labels), cost);
}

// Clears fst_error_fatal for its lifetime.
class NonFatalFstErrors {
 public:
  NonFatalFstErrors() : saved_(FLAGS_fst_error_fatal) {
    FLAGS_fst_error_fatal = false;
  }
  ~NonFatalFstErrors() { FLAGS_fst_error_fatal = saved_; }

 private:
  bool saved_;
};

}  // namespace testing
}  // namespace nlp_fst

#endif  // NLP_FST_LIB_GALLIC_TEST_UTIL_H_
