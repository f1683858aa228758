# Damaged FST and symbol-table files fed to every reader, including LoadFst
# over file resources.
tavo_test(nlp_fst_read_robustness_test
  SRCS read_robustness_test.cc
  DEPS nlp_fst_register nlp_fst_symbol_table tavo_compat_load_fst)
