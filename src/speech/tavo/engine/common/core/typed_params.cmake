#Kind - checked reads of parameter and feature maps.
tavo_library(tavo_core_typed_params SRCS typed_params.cc DEPS tavo_core_tree_map
                 tavo_core_logger)
