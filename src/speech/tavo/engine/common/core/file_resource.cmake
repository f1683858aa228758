# The FileResource family (the interface, the stdio, memory-mapped and
# in-memory resources, their factories) and the file utilities.
tavo_library(tavo_core_file_resource
             SRCS file_resource.cc
                  file_utils.cc
                  memory_cursor.cc
                  simple_file_resource.cc
                  mmap_file_resource.cc
                  memory_file_resource_impl.cc
             DEPS tavo_core_logger tavo_core_string_utils)

tavo_test(core_file_resource_test
          SRCS file_utils_test.cc
               simple_file_resource_test.cc
               memory_file_resource_test.cc
          DEPS tavo_core_file_resource)
