# Lazy composition: the state table, the basic and parenthesis filters, the
# lazy composition FST and the Compose entry. Template bodies are in -inl.h
# files, instantiated here for the tropical arcs the system composes.
tavo_library(nlp_fst_compose
  SRCS compose_state_table.cc compose.cc paren_compose.cc
  DEPS nlp_fst_core nlp_fst_cache nlp_fst_sorted_matcher nlp_fst_algorithms
       tavo_decoder_logger)

tavo_test(nlp_fst_compose_test
  SRCS compose_state_table_test.cc compose_test.cc paren_compose_test.cc
       fst_test_util.cc
  DEPS nlp_fst_compose)
