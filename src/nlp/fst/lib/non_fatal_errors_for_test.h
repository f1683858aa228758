// Tests of library errors that must not end the process.

#ifndef NLP_FST_LIB_NON_FATAL_ERRORS_FOR_TEST_H_
#define NLP_FST_LIB_NON_FATAL_ERRORS_FOR_TEST_H_

#include <cstdint>

#include "logging/decoder_logger.h"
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

// Sets fst_error_fatal and the verbosity for the life of the object.
class FlagScope {
 public:
  FlagScope(bool error_fatal, int32_t verbosity)
      : error_fatal_(FLAGS_fst_error_fatal), verbosity_(FLAGS_v) {
    FLAGS_fst_error_fatal = error_fatal;
    FLAGS_v = verbosity;
  }
  ~FlagScope() {
    FLAGS_fst_error_fatal = error_fatal_;
    FLAGS_v = verbosity_;
  }

  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool error_fatal_;
  int32_t verbosity_;
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_NON_FATAL_ERRORS_FOR_TEST_H_
