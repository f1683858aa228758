# Look-ahead composition: the multi-epsilon matcher, the look-ahead filter
# stack and the automatic choice of it in Compose, plus the output-label
# sort and relabeling that prepare the other operand.
tavo_test(nlp_fst_relabel_sort_test
  SRCS relabel_sort_test.cc
  DEPS nlp_fst_label_reachable)

tavo_library(nlp_fst_lookahead_compose
  SRCS multi_eps_matcher.cc
  DEPS nlp_fst_lookahead nlp_fst_compose nlp_fst_sorted_matcher)

tavo_test(nlp_fst_multi_eps_matcher_test
  SRCS multi_eps_matcher_test.cc
  DEPS nlp_fst_lookahead_compose)
