# Helpers shared by every directory of the tree.
#
# tavo_library(<name> SRCS <files> [DEPS <targets>] [NO_UNITY])
#   A static library whose headers are included relative to src/ (and to the
#   generated-code directory). Every library joins the tavo::engine target.
#   With TAVO_UNITY_BUILD its sources compile together in batches, unless
#   NO_UNITY says they cannot (names that clash between its files).
# tavo_test(<name> SRCS <files> [DEPS <targets>] [LABELS <labels>] [OPTIMIZED])
#   One GoogleTest binary, registered with CTest as a single test. With
#   TAVO_TEST_PCH every test target reuses one precompiled gtest/gmock header.
#   Sanitizer builds compile test sources at TAVO_SANITIZE_TEST_OPTIMIZE;
#   OPTIMIZED keeps the libraries' level, for tests whose own reference
#   computations (naive transforms, filters) would run many times slower.
# tavo_proto_library(<name> PROTOS <files> [DEPS <targets>])
#   Generates C++ from .proto files (paths relative to the calling directory;
#   imports are resolved relative to src/) and wraps the result in a library.
# tavo_tool(<name> SRCS <files> [DEPS <targets>])
#   A command-line program.
# tavo_benchmark(<name> SRCS <files> [DEPS <targets>])
#   A Google Benchmark program.

function(tavo_library name)
  cmake_parse_arguments(A "NO_UNITY" "" "SRCS;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SRCS})
  if(TAVO_UNITY_BUILD AND NOT A_NO_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
  endif()
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${TAVO_SRC_DIR}> $<BUILD_INTERFACE:${TAVO_GEN_DIR}>)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  target_compile_options(${name} PRIVATE ${TAVO_WARNINGS})
  set_property(GLOBAL APPEND PROPERTY TAVO_ENGINE_LIBS ${name})
endfunction()

# The precompiled gtest/gmock header that every test target reuses: made
# once, by a target compiled with the same options and definitions as the
# tests (a header built with other ones would be ignored).
function(tavo_test_pch_target)
  if(TARGET tavo_test_pch)
    return()
  endif()
  # An executable, so that it is compiled as position-independent executable
  # code like the tests.
  set(stub ${CMAKE_BINARY_DIR}/tavo_test_pch.cc)
  file(CONFIGURE OUTPUT ${stub} CONTENT "int main() { return 0; }\n")
  add_executable(tavo_test_pch ${stub})
  target_link_libraries(tavo_test_pch PRIVATE GTest::gmock GTest::gtest)
  target_compile_options(tavo_test_pch PRIVATE ${TAVO_WARNINGS} -pthread)
  if(TAVO_SANITIZE)
    target_compile_options(tavo_test_pch PRIVATE ${TAVO_SANITIZE_TEST_OPTIMIZE})
  endif()
  target_compile_definitions(tavo_test_pch PRIVATE
    TAVO_TESTDATA_DIR="${TAVO_ROOT_DIR}/testdata")
  target_precompile_headers(tavo_test_pch PRIVATE
    <gmock/gmock.h> <gtest/gtest.h>)
endfunction()

function(tavo_test name)
  if(NOT TAVO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "OPTIMIZED" "" "SRCS;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SRCS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest
                        GTest::gtest_main)
  # gtest runs on threads; every test compiles with -pthread, as some get
  # it from their libraries, so that one precompiled header fits them all.
  target_compile_options(${name} PRIVATE ${TAVO_WARNINGS} -pthread)
  if(TAVO_SANITIZE AND NOT A_OPTIMIZED)
    target_compile_options(${name} PRIVATE ${TAVO_SANITIZE_TEST_OPTIMIZE})
  endif()
  target_compile_definitions(${name} PRIVATE
    TAVO_TESTDATA_DIR="${TAVO_ROOT_DIR}/testdata")
  # The header is compiled at the test sources' level: a test that keeps
  # the libraries' level parses its own.
  if(TAVO_TEST_PCH AND NOT (TAVO_SANITIZE AND A_OPTIMIZED))
    tavo_test_pch_target()
    target_precompile_headers(${name} REUSE_FROM tavo_test_pch)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "TAVO_TESTDATA_DIR=${TAVO_ROOT_DIR}/testdata")
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()

function(tavo_proto_library name)
  cmake_parse_arguments(A "" "" "PROTOS;DEPS" ${ARGN})
  set(generated)
  foreach(proto ${A_PROTOS})
    get_filename_component(abs ${proto} ABSOLUTE)
    file(RELATIVE_PATH rel ${TAVO_SRC_DIR} ${abs})
    string(REGEX REPLACE "\\.proto$" "" base ${rel})
    set(out_cc ${TAVO_GEN_DIR}/${base}.pb.cc)
    set(out_h ${TAVO_GEN_DIR}/${base}.pb.h)
    add_custom_command(
      OUTPUT ${out_cc} ${out_h}
      COMMAND protobuf::protoc --cpp_out=${TAVO_GEN_DIR} -I ${TAVO_SRC_DIR}
              ${abs}
      DEPENDS ${abs} protobuf::protoc
      COMMENT "Generating C++ from ${rel}"
      VERBATIM)
    list(APPEND generated ${out_cc} ${out_h})
  endforeach()
  # The objects are kept apart so that tavo::engine can link every schema
  # whole: schemas register their descriptors at start-up even when no class
  # of a schema is referenced.
  add_library(${name}_objects OBJECT ${generated})
  target_include_directories(${name}_objects PUBLIC
    $<BUILD_INTERFACE:${TAVO_SRC_DIR}> $<BUILD_INTERFACE:${TAVO_GEN_DIR}>)
  target_link_libraries(${name}_objects PUBLIC protobuf::libprotobuf ${A_DEPS})
  add_library(${name} STATIC)
  target_link_libraries(${name} PUBLIC ${name}_objects)
  set_property(GLOBAL APPEND PROPERTY TAVO_PROTO_LIBS ${name})
endfunction()

function(tavo_tool name)
  cmake_parse_arguments(A "" "" "SRCS;DEPS" ${ARGN})
  add_executable(${name} ${A_SRCS})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_compile_options(${name} PRIVATE ${TAVO_WARNINGS})
endfunction()

function(tavo_benchmark name)
  if(NOT TAVO_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SRCS;DEPS" ${ARGN})
  add_executable(${name} ${A_SRCS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark
                        benchmark::benchmark_main)
  target_compile_options(${name} PRIVATE ${TAVO_WARNINGS})
endfunction()
