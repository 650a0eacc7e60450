# Registers a test program's GoogleTest suites with CTest, one CTest test per
# suite: run as a script (cmake -P) after the program is linked, as
# gtest_discover_tests is, from brevanta_register_suites (Brevanta.cmake).
#
# Under the sanitizers a test program's start costs some 0.08 s of processor
# time (the shadow memory, the runtime's own start, the libraries' static
# initialisation), and the programs hold some 3,000 tests: a suite run in one
# process pays it once. The suite's tests still run one after the other in a
# fresh fixture each, as GoogleTest runs them; GoogleTest's XML report of the
# suite (XML_DIR/<suite>.xml) says how each test ended, and the manifest
# (MANIFEST: "<CTest name> <report> <tests>" per line) lets scripts/test.sh
# count the tests one by one.
#
# Inputs (-D): EXECUTABLE, FILTER (GoogleTest filter of the tests to register,
# may be empty), OWN_PROCESS (regular expression of the suites whose tests
# keep one process each, may be empty), PROPERTIES (the tests' properties, a
# list of name/value pairs), TEST_FILE (the CTest file written), MANIFEST,
# XML_DIR.
#
# A suite that keeps one process per test is registered as gtest_discover_tests
# registers it: "<suite>.<test>", skipped when the test skips itself, disabled
# when its name is. A grouped suite's test is "<suite>.*"; its time-out is the
# per-test one plus 30 s per further test, or ten times the cost below when
# that is longer, and its COST (the order of a run
# without timings: the costliest first) its number of tests, or the cost
# SUITE_COSTS (a file of "<suite> <cost>" lines, # for comments) gives it
# when that is higher: a suite of few long tests then starts among the first
# instead of ending a run alone.

cmake_minimum_required(VERSION 3.25)

set(filter_args)
if(FILTER)
  set(filter_args "--gtest_filter=${FILTER}")
endif()
execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests ${filter_args}
                TIMEOUT 60 OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()

# The per-test time-out, from the properties.
set(timeout 600)
list(FIND PROPERTIES TIMEOUT at)
if(at GREATER_EQUAL 0)
  math(EXPR at "${at} + 1")
  list(GET PROPERTIES ${at} timeout)
endif()

# One argument of a written command, quoted when it needs it.
function(brevanta_quoted out value)
  if(value MATCHES "[^-./:a-zA-Z0-9_*]")
    set(${out} "[==[${value}]==]" PARENT_SCOPE)
  else()
    set(${out} "${value}" PARENT_SCOPE)
  endif()
endfunction()

set(script "")
set(manifest "")
set(quoted_properties "")
foreach(p ${PROPERTIES})
  brevanta_quoted(q "${p}")
  string(APPEND quoted_properties " ${q}")
endforeach()
brevanta_quoted(program "${EXECUTABLE}")

# The listing: "<suite>." (a typed suite adds "  # TypeParam = ..."), then
# "  <test>" per test (a value-parameterised one adds "  # GetParam() = ...").
# Lists would split at semicolons and brackets: none is in a suite's or a
# test's name, only in the comments, which go first.
string(REGEX REPLACE "[ ]+#[^\n]*" "" listing "${listing}")
string(REGEX REPLACE "[][;]" "_" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line ${lines})
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(tests_of_${suite})
  elseif(line MATCHES "^  ([^ ]+)$" AND DEFINED suite)
    list(APPEND tests_of_${suite} "${CMAKE_MATCH_1}")
  endif()
endforeach()

# The costs of the suites that take long, by name.
if(SUITE_COSTS AND EXISTS "${SUITE_COSTS}")
  file(STRINGS "${SUITE_COSTS}" cost_lines REGEX "^[A-Za-z_][A-Za-z0-9_]* +[0-9]+")
  foreach(line ${cost_lines})
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*) +([0-9]+)")
      set(cost_of_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    endif()
  endforeach()
endif()

# The tests a grouped suite's filter leaves out: the negative part of FILTER.
set(excluded "")
if(FILTER MATCHES "-(.*)$")
  set(excluded "-${CMAKE_MATCH_1}")
endif()

foreach(suite ${suites})
  set(grouped TRUE)
  if(OWN_PROCESS AND suite MATCHES "${OWN_PROCESS}")
    set(grouped FALSE)
  endif()
  if(suite MATCHES "^DISABLED_")
    set(grouped FALSE)
  endif()
  set(enabled)
  foreach(test ${tests_of_${suite}})
    if(grouped AND NOT test MATCHES "^DISABLED_")
      list(APPEND enabled "${test}")
      continue()
    endif()
    # Named as gtest_discover_tests names it: without the DISABLED_ prefixes.
    string(REGEX REPLACE "^DISABLED_" "" shown_suite "${suite}")
    string(REGEX REPLACE "^DISABLED_" "" shown_test "${test}")
    brevanta_quoted(name "${shown_suite}.${shown_test}")
    brevanta_quoted(filter "${suite}.${test}")
    string(APPEND script "add_test(${name} ${program} --gtest_filter=${filter} --gtest_also_run_disabled_tests)\n")
    string(APPEND script "set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION \"\\\\[  SKIPPED \\\\]\"${quoted_properties})\n")
    if(suite MATCHES "^DISABLED_" OR test MATCHES "^DISABLED_")
      string(APPEND script "set_tests_properties(${name} PROPERTIES DISABLED TRUE)\n")
    endif()
  endforeach()
  list(LENGTH enabled count)
  if(count EQUAL 0)
    continue()
  endif()
  # A parameterised suite's name holds slashes: its report's name does not.
  string(REPLACE "/" "_" report_name "${suite}")
  set(report "${XML_DIR}/${report_name}.xml")
  brevanta_quoted(name "${suite}.*")
  brevanta_quoted(filter "${suite}.*${excluded}")
  brevanta_quoted(output "--gtest_output=xml:${report}")
  math(EXPR suite_timeout "${timeout} + 30 * (${count} - 1)")
  set(cost ${count})
  if(DEFINED cost_of_${suite} AND cost_of_${suite} GREATER cost)
    set(cost ${cost_of_${suite}})
    # A cost is about a suite's seconds on one free core; on two cores
    # shared by four tests at a time, in the sanitizer tree, on a slower
    # machine, the same suite has been seen to take more than three times
    # that. The time-out is there to stop a suite that hangs, not a slow one.
    math(EXPR cost_timeout "10 * ${cost}")
    if(cost_timeout GREATER suite_timeout)
      set(suite_timeout ${cost_timeout})
    endif()
  endif()
  string(APPEND script "add_test(${name} ${program} --gtest_filter=${filter} ${output})\n")
  string(APPEND script "set_tests_properties(${name} PROPERTIES${quoted_properties} TIMEOUT ${suite_timeout} COST ${cost})\n")
  string(APPEND manifest "${suite}.* ${report} ${count}\n")
endforeach()

file(MAKE_DIRECTORY "${XML_DIR}")
file(WRITE "${TEST_FILE}" "${script}")
file(WRITE "${MANIFEST}" "${manifest}")
