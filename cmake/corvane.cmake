# corvane_library(NAME DEPS <libs...> [TEST_DEPS <libs...>] [FUZZ_DEPS <libs...>]
#                 [UNITY_SKIP <files...>])
#
# Every folder is one static library made of its *.cpp files; *_test.cpp files
# become one GoogleTest program per folder (NAME_tests, registered with
# corvane_test_program), and *_fuzz.cpp files libFuzzer targets. Files under
# testing/ form the folder's test-support library, which the tests of this and
# of later folders link. New files are picked up without edits. A fuzz target
# links only its folder's library and the FUZZ_DEPS, so that building one
# compiles no more than the reader it drives needs.
#
# In the batched (unity) build a folder's sources compile eight at a time
# (CORVANE_UNITY_BATCH_SIZE) in file-name order, so a new file moves the
# batches after it: a file-local name (anonymous namespace, static, file-scope
# using) must be unique in the folder. UNITY_SKIP <files...> names the few
# sources that compile on their own because theirs cannot be.
function(corvane_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS;FUZZ_DEPS;UNITY_SKIP" ${ARGN})
  if(ARG_UNITY_SKIP)
    set_source_files_properties(${ARG_UNITY_SKIP} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  file(GLOB all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(lib_sources ${all_sources})
  list(FILTER lib_sources EXCLUDE REGEX "_(test|fuzz)\\.cpp$")
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fuzz.cpp)
  file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/testing/*.cpp)

  add_library(${name} STATIC ${lib_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})

  if(CORVANE_TESTS OR CORVANE_FUZZ)
    if(support_sources)
      add_library(${name}_testing STATIC ${support_sources})
      target_link_libraries(${name}_testing PUBLIC ${name} ${ARG_TEST_DEPS})
      if(CORVANE_TESTS)
        target_link_libraries(${name}_testing PUBLIC GTest::gtest)
      endif()
      set_property(GLOBAL APPEND PROPERTY CORVANE_TESTING_LIBS ${name}_testing)
    endif()
  endif()

  get_property(testing_libs GLOBAL PROPERTY CORVANE_TESTING_LIBS)

  if(CORVANE_TESTS AND test_sources)
    add_executable(${name}_tests ${test_sources})
    target_link_libraries(${name}_tests PRIVATE ${name} ${testing_libs} GTest::gtest GTest::gtest_main)
    corvane_test_program(${name}_tests)
  endif()

  if(CORVANE_FUZZ)
    foreach(src ${fuzz_sources})
      get_filename_component(fuzz_name ${src} NAME_WE)
      add_executable(${fuzz_name} ${src})
      target_link_libraries(${fuzz_name} PRIVATE ${name} ${ARG_FUZZ_DEPS})
      target_link_options(${fuzz_name} PRIVATE -fsanitize=fuzzer)
    endforeach()
  endif()
endfunction()

# corvane_drawn_pictures(LIBRARY TOOL SOURCE TEST COMMENT)
#
# Runs the picture tool TOOL at build time, compiles the source it writes
# (SOURCE, in the build folder) into LIBRARY, and adds the test TEST that a
# second run writes the same bytes.
function(corvane_drawn_pictures library tool source test comment)
  add_custom_command(
    OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:${tool}> --embed ${source}
    DEPENDS ${tool}
    COMMENT "${comment}")
  target_sources(${library} PRIVATE ${source})
  if(CORVANE_TESTS)
    add_test(NAME ${test}
             COMMAND sh -c "\"$1\" --embed \"$2.again\" && cmp \"$2\" \"$2.again\""
                     sh $<TARGET_FILE:${tool}> ${source})
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# corvane_test_program(TARGET)
#
# Registers the GoogleTest program TARGET with CTest: one entry per test suite
# (named TARGET:Suite, labelled TARGET), each a process that runs the suite's
# tests in order; a failing entry's output names the failing tests. The build
# lists the program's tests after each link, so new tests and suites need no
# edits. Every entry runs offscreen with CORVANE_SOURCE_DIR set; rules made
# with corvane_test_suites() change that for the suites they name.
function(corvane_test_program target)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_list.txt)
  set(entries_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_entries.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DOUTPUT=${list_file}
            -P ${PROJECT_SOURCE_DIR}/cmake/test_entries.cmake
    BYPRODUCTS ${list_file}
    VERBATIM)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${entries_file})
  # Written once every folder has had its say about the program's suites (a
  # deferred call reads variables when it runs, hence the values spelled out).
  cmake_language(EVAL CODE "
    cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _corvane_write_test_entries
                   [[${target}]] [[${list_file}]] [[${entries_file}]])")
endfunction()

# corvane_test_suites(PROGRAM REGEX [EACH_TEST] [ENVIRONMENT <VAR=value>...]
#                     [PROPERTIES <test property> <value>...])
#
# For the suites of the test program PROGRAM whose names match REGEX:
# EACH_TEST gives every test its own entry and process (for tests that must
# not share a process, or a suite so long that it would hold up the run);
# ENVIRONMENT sets variables over the defaults (for example
# QT_QPA_PLATFORM=xcb for a test on a real display); PROPERTIES sets further
# CTest properties of the entries (FIXTURES_REQUIRED, RESOURCE_LOCK,
# RUN_SERIAL, ...; LABELS are added to the program's label, the others
# replace what an earlier rule set). A rule may be given in any folder's
# CMakeLists.txt.
function(corvane_test_suites program regex)
  set(each_test OFF)
  set(mode)
  set(environment)
  set(labels)
  set(properties)
  set(i 2)
  while(i LESS ARGC)
    set(arg "${ARGV${i}}")
    if(arg STREQUAL "EACH_TEST")
      set(each_test ON)
    elseif(arg STREQUAL "ENVIRONMENT" OR arg STREQUAL "PROPERTIES")
      set(mode ${arg})
    elseif(mode STREQUAL "ENVIRONMENT")
      if(NOT arg MATCHES "^([^=]+)=([^;]*)$")
        message(FATAL_ERROR "corvane_test_suites: ${arg} is not VAR=value (without a semicolon)")
      endif()
      string(APPEND environment " [==[${CMAKE_MATCH_1}=set:${CMAKE_MATCH_2}]==]")
    elseif(mode STREQUAL "PROPERTIES" AND arg STREQUAL "LABELS")
      set(mode LABELS)
    elseif(mode STREQUAL "LABELS")
      string(APPEND labels " [==[${arg}]==]")
      set(mode PROPERTIES)
    elseif(mode STREQUAL "PROPERTIES")
      string(APPEND properties " [==[${arg}]==]")
    else()
      message(FATAL_ERROR "corvane_test_suites: unexpected ${arg}")
    endif()
    math(EXPR i "${i} + 1")
  endwhile()

  set(rule "  if(\"\${_suite}\" MATCHES [==[${regex}]==])\n")
  string(APPEND rule "    if(\"\${_phase}\" STREQUAL \"layout\")\n")
  if(each_test)
    string(APPEND rule "      set(_each_test ON)\n")
  endif()
  if(environment)
    string(APPEND rule "      list(APPEND _environment${environment})\n")
  endif()
  if(labels)
    string(APPEND rule "      list(APPEND _labels${labels})\n")
  endif()
  if(properties)
    string(APPEND rule "    else()\n      set_tests_properties(\${_entries} PROPERTIES${properties})\n")
  endif()
  string(APPEND rule "    endif()\n  endif()\n")
  set_property(GLOBAL APPEND_STRING PROPERTY CORVANE_SUITE_RULES_${program} "${rule}")
endfunction()

function(_corvane_write_test_entries target list_file entries_file)
  get_property(rules GLOBAL PROPERTY CORVANE_SUITE_RULES_${target})
  file(GENERATE OUTPUT ${entries_file} CONTENT
"# The CTest entries of ${target}, made from its list of tests (written by
# the build after each link) and the rules given with corvane_test_suites().
include(\"${PROJECT_SOURCE_DIR}/cmake/test_entries.cmake\")
macro(corvane_suite_rules _phase _suite _entries)
${rules}endmacro()
corvane_add_test_entries(
  PROGRAM \"$<TARGET_FILE:${target}>\"
  LIST \"${list_file}\"
  PREFIX \"${target}:\"
  LABEL \"${target}\"
  TIMEOUT 300
  ENVIRONMENT \"QT_QPA_PLATFORM=offscreen\" \"CORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}\")
")
endfunction()
