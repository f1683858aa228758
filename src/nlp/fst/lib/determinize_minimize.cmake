# Determinization and minimization of acceptors and transducers: the split
# operations of the partition, acceptor minimization, Minimize with its
# roads, and lazy determinization with its eager copy.
tavo_library(nlp_fst_minimize
  SRCS minimize.cc determinize.cc
  DEPS nlp_fst_gallic_algorithms nlp_fst_compose)

tavo_test(nlp_fst_minimize_test
  SRCS partition_test.cc minimize_test.cc determinize_test.cc
       fst_test_util.cc
  DEPS nlp_fst_minimize)
