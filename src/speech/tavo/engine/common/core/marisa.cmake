# The static string trie (marisa-trie) and the containers built on it.
tavo_library(tavo_core_marisa_trie
             SRCS marisa_trie.cc
             DEPS tavo_core_logger tavo_marisa)
