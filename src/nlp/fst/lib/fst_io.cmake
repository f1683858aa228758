# FST files: headers, read and write options, body regions and alignment.
tavo_library(nlp_fst_file
  SRCS binary_io.cc fst_header.cc fst_options.cc mapped_file.cc
  DEPS nlp_fst_flags tavo_decoder_logger)

# The header protocol of implementations, Fst::WriteFile and the vector-FST
# file form are members of the core classes, so they join the core library.
target_sources(nlp_fst_core PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/fst_io.cc
  ${CMAKE_CURRENT_SOURCE_DIR}/vector_fst_io.cc)
target_link_libraries(nlp_fst_core PUBLIC nlp_fst_file)

# Constant FSTs.
tavo_library(nlp_fst_const SRCS const_fst.cc DEPS nlp_fst_core)

# The FST type registries and the generic reader Fst<A>::Read. Its files
# compile apart: each has its own local registration helpers.
tavo_library(nlp_fst_register NO_UNITY
  SRCS register.cc register_fst_types.cc compact_fst_register.cc
  DEPS nlp_fst_core nlp_fst_const nlp_fst_compact)

# Edit FSTs read their wrapped FST through the registry, which in turn enters
# them, so they are built into the registry's library.
target_sources(nlp_fst_register PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/edit_fst.cc)

# The state cache of lazily computed FSTs.
tavo_library(nlp_fst_cache SRCS cache.cc DEPS nlp_fst_core nlp_fst_memory)

tavo_test(nlp_fst_file_test SRCS fst_file_test.cc DEPS nlp_fst_file)
tavo_test(nlp_fst_io_test
  SRCS fst_io_test.cc register_test.cc
  DEPS nlp_fst_register)
tavo_test(nlp_fst_cache_test SRCS cache_test.cc DEPS nlp_fst_cache)
