# The voice-info line at the start of every voice file.
tavo_library(tavo_synthesizer_voice_info
             SRCS voice_info.cc
             DEPS tavo_core_file_resource tavo_core_logger)

tavo_test(synthesizer_voice_info_test
          SRCS voice_info_test.cc
          DEPS tavo_synthesizer_voice_info)
