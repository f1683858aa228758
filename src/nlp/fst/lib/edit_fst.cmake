# Edit FSTs (edit_fst.cc joins nlp_fst_register, see fst_io.cmake) and the
# census of every registered FST type.
tavo_test(nlp_fst_edit_test
  SRCS edit_fst_test.cc edit_fst_file_test.cc fst_test_util.cc
  DEPS nlp_fst_register)
tavo_test(nlp_fst_register_census_test
  SRCS register_census_test.cc
  DEPS nlp_fst_register)
