# Label-densifying compact FSTs: the compactor and its ten compact FST types
# over the shrunk-array and default stores, with their sorted matchers. The
# registry enters them through RegisterLabelDensifyingFstTypes
# (label_densifying_fst_register.cc, built into nlp_fst_register).
tavo_library(nlp_fst_label_densifying
  SRCS label_densifying_compact_fst.cc
  DEPS nlp_fst_compact nlp_fst_core nlp_fst_cache nlp_fst_sorted_matcher
       nlp_fst_shrunk_array_data tavo_shrunk_array tavo_codec_half_float
       tavo_strings tavo_decoder_logger)

target_sources(nlp_fst_register PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/label_densifying_fst_register.cc)
target_link_libraries(nlp_fst_register PUBLIC nlp_fst_label_densifying)

tavo_test(nlp_fst_label_densifying_test
  SRCS label_densifying_compactor_test.cc label_densifying_compact_fst_test.cc
  DEPS nlp_fst_label_densifying nlp_fst_register)
