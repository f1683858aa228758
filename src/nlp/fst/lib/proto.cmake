# Message schemas of the FST header, vector-FST state and symbol table.
tavo_proto_library(nlp_fst_proto PROTOS fst.proto symbol-table.proto)

tavo_test(nlp_fst_proto_test SRCS proto_test.cc DEPS nlp_fst_proto)
