# One test binary for the compact containers: bit vectors, tries, key-value
# tries and bidirectional maps.
tavo_test(core_containers_test
          SRCS bidirectional_map_test.cc
               bit_vector_test.cc
               marisa_dictionary_test.cc
               marisa_key_value_trie_test.cc
               marisa_image_check_test.cc
               marisa_trie_test.cc
          DEPS tavo_core_bidirectional_map tavo_core_bit_vector
               tavo_core_marisa tavo_core_marisa_key_value_trie
               tavo_core_file_resource tavo_core_logger)
