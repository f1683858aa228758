#The order in which the engine merges a voice's parameter files.
tavo_library(tavo_core_params_files SRCS params_files.cc DEPS
                 tavo_core_project_file tavo_core_tree_map
                     tavo_core_file_resource tavo_core_logger)

    tavo_test(core_params_files_test SRCS params_files_test.cc DEPS
                  tavo_core_params_files)
