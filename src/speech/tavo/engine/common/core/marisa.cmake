# The static string trie (marisa-trie) and the dictionary record around it.
tavo_library(tavo_core_marisa
             SRCS marisa_trie.cc marisa_dictionary.cc marisa_image_parts.cc
                  marisa_image_check.cc
             DEPS tavo_core_file_resource tavo_core_logger tavo_marisa)

# Key-value tries: a trie dictionary of the keys and a shrunk array of the
# values, one template for 16- and 32-bit values.
tavo_library(tavo_core_marisa_key_value_trie
             SRCS marisa_key_value_trie.cc
             DEPS tavo_core_marisa tavo_core_shrunk_array_storage
                  tavo_shrunk_array tavo_core_file_resource tavo_core_logger)
