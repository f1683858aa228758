# Look-ahead composition: the multi-epsilon matcher and the look-ahead filter
# stacks, built into nlp_fst_compose (whose automatic filter choice uses
# them), plus the output-label sort and relabeling that prepare the other
# operand.
target_sources(nlp_fst_compose PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/multi_eps_matcher.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/lookahead_filter.cc)
target_link_libraries(nlp_fst_compose PUBLIC nlp_fst_lookahead)

tavo_test(nlp_fst_relabel_sort_test
  SRCS relabel_sort_test.cc
  DEPS nlp_fst_label_reachable)

tavo_test(nlp_fst_multi_eps_matcher_test
  SRCS multi_eps_matcher_test.cc
  DEPS nlp_fst_compose)

tavo_test(nlp_fst_lookahead_compose_test
  SRCS lookahead_compose_test.cc
  DEPS nlp_fst_compose nlp_fst_register)
