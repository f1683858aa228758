# Damaged-input tests of every loader of outside data in this directory: the
# parameter text, bit vectors, shrunk-array records and the trie containers.
tavo_test(core_load_robustness_test
          SRCS load_robustness_test.cc
          DEPS tavo_core_project_file tavo_core_tree_map tavo_core_bit_vector
               tavo_core_marisa tavo_core_marisa_key_value_trie
               tavo_core_shrunk_array_storage tavo_shrunk_array
               tavo_core_file_resource tavo_core_logger)
