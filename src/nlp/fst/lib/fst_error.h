// The error line of the FST library.
//
//   FSTERROR() << "VectorFst::SetStart: bad state: " << s;
//
// writes one line through the decoder logger. While the flag fst_error_fatal
// is set (the default) the line has the level word "FATAL" and the process
// exits with status 1 once the line is written; otherwise the level word is
// "ERROR" and the caller goes on, marking the object concerned as bad (the
// "error" property of an FST, a weight that is not a member).
//
// Reading and writing failures are not errors of this kind: they are plain
// LOG(ERROR) lines with a false or null result.

#ifndef NLP_FST_LIB_FST_ERROR_H_
#define NLP_FST_LIB_FST_ERROR_H_

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/flags.h"

#define FSTERROR()                                         \
  DecoderLogger(FLAGS_fst_error_fatal ? "FATAL" : "ERROR", \
                FLAGS_fst_error_fatal)                     \
      .stream()

#endif  // NLP_FST_LIB_FST_ERROR_H_
