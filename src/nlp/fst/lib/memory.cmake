# Memory arenas, pools and the pool allocator (header only).
add_library(nlp_fst_memory INTERFACE)
target_include_directories(nlp_fst_memory INTERFACE
  $<BUILD_INTERFACE:${TAVO_SRC_DIR}>)

tavo_test(nlp_fst_memory_test SRCS memory_test.cc DEPS nlp_fst_memory)
