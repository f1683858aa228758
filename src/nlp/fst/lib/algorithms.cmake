# The generic algorithms on FSTs: state queues, reversal, shortest distance,
# shortest path, projection and arc sorting, connection and pruning, epsilon
# removal, and the partition and state merging of minimization. Template
# bodies are in -inl.h files, instantiated here for the arcs the system uses.
tavo_library(nlp_fst_algorithms
  SRCS queue.cc auto_queue.cc reverse.cc shortest_distance.cc project.cc
       arc_sort.cc shortest_path.cc connect.cc prune.cc rmepsilon.cc
       partition.cc state_merge.cc state_sort.cc
  DEPS nlp_fst_core nlp_fst_gallic nlp_fst_heap)

tavo_test(nlp_fst_algorithms_test
  SRCS queue_test.cc reverse_test.cc shortest_distance_test.cc
       project_sort_test.cc shortest_path_test.cc connect_prune_test.cc
       rmepsilon_test.cc state_merge_test.cc state_sort_test.cc
       fst_test_util.cc
  DEPS nlp_fst_algorithms)
