# The FST library's flags and its error line (fst_error.h).
tavo_library(nlp_fst_flags SRCS flags.cc DEPS tavo_flags tavo_decoder_logger)

tavo_test(nlp_fst_flags_test SRCS flags_test.cc DEPS nlp_fst_flags)
