# Fails when the test program holds a suite that has no ctest entry of its own.
# PROGRAM: the test program; SUITES: the suites that have entries, separated by commas.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" SUITES "${SUITES}")
execute_process(COMMAND ${PROGRAM} --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed")
endif()
string(REGEX MATCHALL "(^|\n)[A-Za-z0-9_/]+\\." heads "${listing}")
foreach(head ${heads})
  string(REGEX REPLACE "^\n?([A-Za-z0-9_]+/)?([A-Za-z0-9_]+)\\.$" "\\2" suite "${head}")
  if(NOT suite IN_LIST SUITES)
    message(FATAL_ERROR "test suite ${suite} has no ctest entry: start its TEST line with "
                        "TEST(${suite}, ...")
  endif()
endforeach()
