# The keyed heap of shortest-first queues and pruning, with the state orders
# it is used with.
tavo_library(nlp_fst_heap SRCS heap.cc)

tavo_test(nlp_fst_heap_test SRCS heap_test.cc DEPS nlp_fst_heap)
