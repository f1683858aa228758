# Progress reporting and the float matrix of frame tracks.
tavo_library(tavo_core_progress SRCS progress.cc DEPS tavo_core_logger)
tavo_library(tavo_core_float_matrix SRCS float_matrix.cc)

tavo_test(core_progress_test SRCS progress_test.cc float_matrix_test.cc
          DEPS tavo_core_progress tavo_core_float_matrix)
