#Name - to - id maps with 16 - bit ids.
tavo_library(
    tavo_core_bidirectional_map SRCS bidirectional_map.cc DEPS tavo_core_logger)
