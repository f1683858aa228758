# Compact FSTs: the framework, the default and shrunk-array stores, the
# standard and low-order compactors, and the sorted matcher. Template bodies
# live in -inl.h files and are instantiated once, in the .cc files here;
# other code includes only the headers.

# The abstract matcher and the sorted matcher over the generic interface.
tavo_library(nlp_fst_sorted_matcher
  SRCS sorted_matcher.cc
  DEPS nlp_fst_core nlp_fst_memory nlp_fst_flags)

# One compressed sequence of the shrunk-array store with its file record.
tavo_library(nlp_fst_shrunk_array_data
  SRCS shrunk_array_data.cc
  DEPS nlp_fst_file tavo_shrunk_array tavo_decoder_logger)

tavo_test(nlp_fst_shrunk_array_data_test
  SRCS shrunk_array_data_test.cc
  DEPS nlp_fst_shrunk_array_data)
