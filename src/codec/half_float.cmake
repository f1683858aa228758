# Half-precision floats.
tavo_library(tavo_codec_half_float SRCS half_float.cc)

tavo_test(codec_half_float_test SRCS half_float_test.cc
          DEPS tavo_codec_half_float)
