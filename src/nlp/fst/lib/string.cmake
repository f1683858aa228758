# Strings as linear FSTs and back: the string compiler and printer and the
# UTF-8 label conversions.
tavo_library(nlp_fst_string SRCS string.cc
             DEPS nlp_fst_core nlp_fst_util tavo_decoder_logger)

tavo_test(nlp_fst_string_test SRCS string_test.cc fst_test_util.cc
          DEPS nlp_fst_string)
