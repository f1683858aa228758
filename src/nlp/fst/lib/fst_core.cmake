# The FST object model: weights, arcs, the Fst/ExpandedFst/MutableFst
# interfaces, property bits, depth-first visitation and vector FSTs.
tavo_test(nlp_fst_weight_test SRCS float_weight_test.cc
          DEPS tavo_decoder_logger)
