# One test binary for the compact containers: bit vectors, tries, key-value
# tries and bidirectional maps.
tavo_test(core_containers_test
          SRCS container_test_util.cc
               bidirectional_map_test.cc
               marisa_trie_test.cc
          DEPS tavo_core_bidirectional_map tavo_core_marisa_trie
               tavo_core_logger)
