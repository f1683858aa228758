# The cancellation flag of the request a thread works on.
tavo_library(tavo_core_cancellation SRCS cancellation.cc)

tavo_test(core_cancellation_test SRCS cancellation_test.cc
          DEPS tavo_core_cancellation
          LABELS threads)
