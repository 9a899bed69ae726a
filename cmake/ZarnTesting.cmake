# How the project's GoogleTest programs are built and registered.
#
# - One CTest test per program, not per test case: a program runs all its cases in one process,
#   so the cases that walk every real map or player load each file once instead of once per
#   case (the level tests: seconds instead of a minute), and nothing is paid per process start.
#   A failure still prints the failing case's name and message (ctest --output-on-failure);
#   run the program with --gtest_filter to repeat one case.
# - The headers every test file includes are precompiled once per set of flags
#   (zarn_test_precompiled_headers) and reused by every program with the same flags.

# The headers all test programs share, precompiled. Reusing a precompiled header needs the same
# compile flags and definitions, so the programs of one kind share one holder target.
set(ZARN_TEST_PCH_HEADERS
  <gtest/gtest.h> <algorithm> <array> <cmath> <cstdint> <cstring> <filesystem> <functional>
  <map> <memory> <optional> <span> <string> <string_view> <vector>)

# zarn_test_pch_holder(NAME [LIBS ...] [DEFINES ...] [INCLUDES ...]): an object library that only
# compiles the precompiled header, with the flags of the programs that will reuse it.
function(zarn_test_pch_holder name)
  cmake_parse_arguments(ARG "" "" "LIBS;DEFINES;INCLUDES" ${ARGN})
  set(anchor ${CMAKE_CURRENT_BINARY_DIR}/${name}_anchor.cpp)
  file(CONFIGURE OUTPUT ${anchor} CONTENT "// Holds the precompiled test headers.\n")
  add_library(${name} OBJECT ${anchor})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
  target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  target_precompile_headers(${name} PRIVATE ${ZARN_TEST_PCH_HEADERS})
endfunction()

# zarn_add_gtest(TARGET NAME test-name [LABELS ...] [TIMEOUT s] [ENVIRONMENT ...] [ARGS ...]):
# registers the program as one CTest test.
function(zarn_add_gtest target)
  cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "LABELS;ENVIRONMENT;ARGS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 900)
  endif()
  add_test(NAME ${ARG_NAME} COMMAND ${target} --gtest_brief=1 ${ARG_ARGS})
  set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABELS)
    set_tests_properties(${ARG_NAME} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  if(ARG_ENVIRONMENT)
    set_tests_properties(${ARG_NAME} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
endfunction()
