# Symbol tables, their compatibility test and the text-field splitter.
tavo_library(nlp_fst_util SRCS util.cc)
tavo_library(nlp_fst_symbol_table SRCS symbol_table.cc
             DEPS nlp_fst_flags nlp_fst_util tavo_decoder_logger)

tavo_test(nlp_fst_symbol_table_test SRCS symbol_table_test.cc util_test.cc
          DEPS nlp_fst_symbol_table)
