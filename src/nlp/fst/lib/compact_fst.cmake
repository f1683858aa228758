# Compact FSTs: the framework, the default and shrunk-array stores, the
# standard and low-order compactors, and the sorted matcher. Template bodies
# live in -inl.h files and are instantiated once, in the .cc files here;
# other code includes only the headers. The registry enters the compact
# types through RegisterCompactFstTypes (compact_fst_register.cc), which is
# built into nlp_fst_register.

# The abstract matcher and the sorted matcher over the generic interface.
tavo_library(nlp_fst_sorted_matcher
  SRCS sorted_matcher.cc
  DEPS nlp_fst_core nlp_fst_memory nlp_fst_flags)

# One compressed sequence of the shrunk-array store with its file record.
tavo_library(nlp_fst_shrunk_array_data
  SRCS shrunk_array_data.cc
  DEPS nlp_fst_file tavo_shrunk_array tavo_decoder_logger)

# The compact FST classes: standard compactors on tropical and log arcs, and
# the low-order compactor over both stores.
tavo_library(nlp_fst_compact
  SRCS compact_fst_std.cc compact_fst_log.cc low_order_compact_fst.cc
  DEPS nlp_fst_core nlp_fst_cache nlp_fst_sorted_matcher
       nlp_fst_shrunk_array_data tavo_shrunk_array tavo_codec_half_float
       tavo_strings tavo_decoder_logger)

tavo_test(nlp_fst_compact_test
  SRCS compact_fst_test.cc low_order_compactor_test.cc
       shrunk_array_fst_data_test.cc shrunk_array_data_test.cc
  DEPS nlp_fst_compact nlp_fst_register)
tavo_test(nlp_fst_sorted_matcher_test
  SRCS sorted_matcher_test.cc
  DEPS nlp_fst_compact nlp_fst_const)
