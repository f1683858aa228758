# A shrunk array with its decode key, saved to and loaded from file resources
# (in place from memory-backed ones).
tavo_library(tavo_core_shrunk_array_storage
             SRCS shrunk_array_storage.cc
             DEPS tavo_shrunk_array tavo_core_file_resource tavo_core_logger)

tavo_test(core_shrunk_array_storage_test
          SRCS shrunk_array_storage_test.cc
          DEPS tavo_core_shrunk_array_storage)
