#Bit vectors packed into 32 - bit words, loadable in place.
tavo_library(tavo_core_bit_vector SRCS bit_vector.cc DEPS
                 tavo_core_file_resource tavo_core_logger)
