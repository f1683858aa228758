# Label reachability, the fast log accumulator, look-ahead matchers and the
# ten look-ahead grammar FST types. The registry enters the types through
# RegisterLookAheadFstTypes (lookahead_fst_register.cc, built into
# nlp_fst_register).
tavo_library(nlp_fst_label_reachable
  SRCS fast_log_accumulator.cc label_reachable.cc
       ${CMAKE_CURRENT_SOURCE_DIR}/../grm_utils/compact_label_reachable_data.cc
  DEPS nlp_fst_core nlp_fst_algorithms tavo_util_fastmath
       tavo_decoder_logger)

tavo_library(nlp_fst_lookahead
  SRCS add_on.cc lookahead_fst.cc
  DEPS nlp_fst_label_reachable nlp_fst_label_densifying nlp_fst_sorted_matcher
       nlp_fst_core)

target_sources(nlp_fst_register PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/lookahead_fst_register.cc)
target_link_libraries(nlp_fst_register PUBLIC nlp_fst_lookahead)

tavo_test(nlp_fst_label_reachable_test
  SRCS label_reachable_test.cc fast_log_accumulator_test.cc
  DEPS nlp_fst_label_reachable)

tavo_test(nlp_fst_lookahead_test
  SRCS lookahead_fst_test.cc
  DEPS nlp_fst_lookahead nlp_fst_register)
