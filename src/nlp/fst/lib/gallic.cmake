# String, product and Gallic weights, the reverse and Gallic arcs, and the
# FSTs over them that the transducer algorithms work in. The weights are
# header only; the FST instances over the new arcs are made once here.
# Its files compile apart: one instantiates the right Gallic arcs, which
# have no type name, beside files that name the left ones.
tavo_library(nlp_fst_gallic NO_UNITY
  SRCS gallic_fst.cc gallic_vector_fst.cc gallic_vector_fst_io.cc
  DEPS nlp_fst_core)

# The state cache over the Gallic arcs.
tavo_library(nlp_fst_gallic_cache
  SRCS gallic_cache.cc
  DEPS nlp_fst_gallic nlp_fst_cache)

tavo_test(nlp_fst_gallic_test
  SRCS string_weight_test.cc gallic_weight_test.cc gallic_fst_test.cc
       gallic_cache_test.cc
  DEPS nlp_fst_gallic_cache)
