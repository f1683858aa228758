# FST files: headers, read and write options, body regions and alignment.
tavo_library(nlp_fst_file
  SRCS binary_io.cc fst_header.cc fst_options.cc mapped_file.cc
  DEPS nlp_fst_flags tavo_decoder_logger)

tavo_test(nlp_fst_file_test SRCS fst_file_test.cc DEPS nlp_fst_file)
