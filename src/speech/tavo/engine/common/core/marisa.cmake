# The static string trie (marisa-trie) and the dictionary record around it.
tavo_library(tavo_core_marisa
             SRCS marisa_trie.cc marisa_dictionary.cc
             DEPS tavo_core_file_resource tavo_core_logger tavo_marisa)
