# The FST object model: weights, arcs, the Fst/ExpandedFst/MutableFst
# interfaces, property bits, depth-first visitation and vector FSTs. Template
# bodies live in -inl.h files and are instantiated once, here, for the plain
# arc types; other code links these instances.
tavo_library(nlp_fst_core
  SRCS fst.cc properties.cc derived_properties.cc dfs_visit.cc vector_fst.cc
  DEPS nlp_fst_flags nlp_fst_memory nlp_fst_symbol_table tavo_decoder_logger)

tavo_test(nlp_fst_weight_test SRCS float_weight_test.cc DEPS nlp_fst_core)
tavo_test(nlp_fst_core_test
  SRCS properties_test.cc property_oracle_test.cc dfs_visit_test.cc
       vector_fst_test.cc
       fst_test_util.cc
  DEPS nlp_fst_core)
