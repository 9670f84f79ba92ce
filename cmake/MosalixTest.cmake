# mosalix_add_test(TARGET [TIMEOUT SECONDS])
#
# Registers the cases of the GoogleTest program TARGET with CTest, one CTest
# test per case, named "TARGET.Suite.Case", so that a failure names its case.
# The cases are listed when the tests run (DISCOVERY_MODE PRE_TEST), by the
# program itself: a program whose main needs a display or a Qt platform to
# start (print_tests) stays a single add_test.
include(GoogleTest)

function(mosalix_add_test target)
  cmake_parse_arguments(arg "" "TIMEOUT" "" ${ARGN})
  set(properties)
  if(arg_TIMEOUT)
    set(properties PROPERTIES TIMEOUT ${arg_TIMEOUT})
  endif()
  gtest_discover_tests(${target} TEST_PREFIX "${target}." DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${properties})
endfunction()
