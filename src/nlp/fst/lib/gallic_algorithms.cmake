# The Gallic machinery of transducer determinization and minimization: weight
# pushing, label and weight encoding, the lazily mapped FSTs between tropical
# and Gallic arcs, and the factoring of Gallic weights.
tavo_library(nlp_fst_gallic_algorithms
  SRCS push.cc encode.cc arc_map_fst.cc factor_weight.cc
  DEPS nlp_fst_algorithms nlp_fst_gallic_cache)

tavo_test(nlp_fst_gallic_algorithms_test
  SRCS push_test.cc encode_test.cc arc_map_fst_test.cc
       factor_weight_test.cc fst_test_util.cc
  DEPS nlp_fst_gallic_algorithms)
