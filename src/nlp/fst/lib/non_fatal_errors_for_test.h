// Tests of library errors that must not end the process.

#ifndef NLP_FST_LIB_NON_FATAL_ERRORS_FOR_TEST_H_
#define NLP_FST_LIB_NON_FATAL_ERRORS_FOR_TEST_H_

#include "nlp/fst/lib/flags.h"

namespace nlp_fst {

// Clears fst_error_fatal for the life of the object.
class NonFatalErrors {
 public:
  NonFatalErrors() : saved_(FLAGS_fst_error_fatal) {
    FLAGS_fst_error_fatal = false;
  }
  ~NonFatalErrors() { FLAGS_fst_error_fatal = saved_; }

  NonFatalErrors(const NonFatalErrors&) = delete;
  NonFatalErrors& operator=(const NonFatalErrors&) = delete;

 private:
  bool saved_;
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_NON_FATAL_ERRORS_FOR_TEST_H_
