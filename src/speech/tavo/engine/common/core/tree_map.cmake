# Parameter maps (Val, TreeMap), their text format and the voice project file.
tavo_library(tavo_core_tree_map
             SRCS val.cc tree_map.cc tree_map_io.cc tree_map_utils.cc
             DEPS tavo_core_file_resource tavo_core_logger
                  tavo_core_string_utils)
tavo_library(tavo_core_project_file
             SRCS project_file.cc
             DEPS tavo_core_tree_map tavo_core_file_resource tavo_core_logger)

tavo_test(core_tree_map_test
          SRCS tree_map_test.cc tree_map_io_test.cc project_file_test.cc
          DEPS tavo_core_project_file tavo_core_tree_map
               tavo_core_file_resource)
