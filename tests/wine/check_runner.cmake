# The Win32 runner hands a program's arguments, output and exit code through unchanged: a failing
# driver must fail its test, and a quoted argument must arrive as one.
execute_process(COMMAND ${RUNNER} ${PROBE} "two words" 3
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "runner output: ${out}")
if(NOT rc EQUAL 3)
  message(FATAL_ERROR "exit code ${rc}, want 3\n${err}")
endif()
if(NOT out MATCHES "probe: 2 arguments, first \\[two words\\]")
  message(FATAL_ERROR "unexpected output: ${out}\n${err}")
endif()
