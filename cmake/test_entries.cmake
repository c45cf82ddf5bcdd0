# The CTest entries of a GoogleTest program: one entry (one process) per
# test suite, which runs the suite's tests one after the other as the test
# program itself does, so that a run starts a few hundred processes instead
# of one per test. corvane_test_program() in corvane.cmake arranges both
# halves of this file:
#
# - at build time, as a script (cmake -P), it writes the program's list of
#   tests (--gtest_list_tests) beside the program;
# - at test time CTest includes it through the program's entries file and
#   corvane_add_test_entries() makes the entries from that list.

# Build time: PROGRAM's list of tests into OUTPUT.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${PROGRAM} --gtest_list_tests
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
    TIMEOUT 300)
  if(NOT status EQUAL 0)
    file(REMOVE ${OUTPUT})
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${listing}${errors}")
  endif()
  file(WRITE ${OUTPUT} "${listing}")
  return()
endif()

# corvane_add_test_entries(PROGRAM <file> LIST <file> PREFIX <text> LABEL <label>
#                          TIMEOUT <seconds a test> ENVIRONMENT <VAR=value>...)
#
# Adds one entry named <PREFIX><suite> per suite in LIST, running PROGRAM with
# --gtest_filter=<suite>.*. The program's rules (the macro corvane_suite_rules,
# written from corvane_test_suites() calls) may give a suite one entry per test
# instead ("layout" phase: _each_test, _environment) and further properties
# ("properties" phase).
function(corvane_add_test_entries)
  cmake_parse_arguments(ARG "" "PROGRAM;LIST;PREFIX;LABEL;TIMEOUT" "ENVIRONMENT" ${ARGN})
  if(NOT EXISTS "${ARG_LIST}")
    add_test("${ARG_PREFIX}NOT_BUILT" "${ARG_PROGRAM}_NOT_BUILT")
    return()
  endif()

  # Suite lines end with a dot; test lines are indented; a parameter's value
  # follows a '#'.
  file(STRINGS "${ARG_LIST}" lines)
  set(suites)
  set(suite)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(tests_${suite})
    elseif(suite AND line MATCHES "^  ([^ ]+)")
      list(APPEND tests_${suite} "${CMAKE_MATCH_1}")
    endif()
  endforeach()

  foreach(suite IN LISTS suites)
    list(LENGTH tests_${suite} count)
    if(count EQUAL 0)
      continue()
    endif()
    set(_each_test OFF)
    set(_environment)
    set(_labels "${ARG_LABEL}")
    corvane_suite_rules(layout "${suite}" "")

    set(entries)
    if(_each_test)
      foreach(test IN LISTS tests_${suite})
        set(entry "${ARG_PREFIX}${suite}.${test}")
        add_test("${entry}" "${ARG_PROGRAM}" "--gtest_filter=${suite}.${test}")
        list(APPEND entries "${entry}")
      endforeach()
      set(per_entry 1)
    else()
      set(entry "${ARG_PREFIX}${suite}")
      add_test("${entry}" "${ARG_PROGRAM}" "--gtest_filter=${suite}.*")
      list(APPEND entries "${entry}")
      set(per_entry ${count})
    endif()

    # Each test keeps the time it had in an entry of its own. The count
    # stands in for the cost, so that CTest starts the larger entries first
    # when it has no times from an earlier run.
    math(EXPR timeout "${ARG_TIMEOUT} * ${per_entry}")
    set_tests_properties(${entries} PROPERTIES
      TIMEOUT ${timeout}
      COST ${per_entry}
      LABELS "${_labels}"
      ENVIRONMENT "${ARG_ENVIRONMENT}"
      ENVIRONMENT_MODIFICATION "${_environment}")
    # An entry whose tests are all disabled shows as disabled, as it did with
    # GoogleTest's own discovery.
    set(disabled)
    foreach(entry IN LISTS entries)
      set(enabled "${tests_${suite}}")
      if(_each_test)
        string(REPLACE "${ARG_PREFIX}${suite}." "" enabled "${entry}")
      endif()
      list(FILTER enabled EXCLUDE REGEX "^DISABLED_")
      if(suite MATCHES "^DISABLED_" OR NOT enabled)
        list(APPEND disabled "${entry}")
      endif()
    endforeach()
    if(disabled)
      set_tests_properties(${disabled} PROPERTIES DISABLED TRUE)
    endif()
    corvane_suite_rules(properties "${suite}" "${entries}")
  endforeach()
endfunction()
