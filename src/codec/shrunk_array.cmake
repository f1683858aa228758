# Shrunk arrays: compressed integer arrays read in place.
tavo_library(tavo_shrunk_array
             SRCS shrunk_array_reader.cc shrunk_array_writer.cc
                  shrunk_array_validate.cc
             DEPS tavo_decoder_logger)

tavo_test(shrunk_array_test
          SRCS shrunk_array_reader_test.cc shrunk_array_writer_test.cc
               shrunk_array_validate_test.cc
          DEPS tavo_shrunk_array)

# Shared reads from several threads; also runs under ThreadSanitizer.
tavo_test(shrunk_array_threads_test
          SRCS shrunk_array_threads_test.cc
          DEPS tavo_shrunk_array Threads::Threads
          LABELS threads)
