#Regular expressions over RE2.
tavo_library(
    tavo_core_regexp SRCS regexp.cc DEPS tavo_core_logger PkgConfig::RE2)

    tavo_test(core_regexp_test SRCS regexp_test.cc DEPS tavo_core_regexp)
