# corvane_library(NAME DEPS <libs...> [TEST_DEPS <libs...>] [FUZZ_DEPS <libs...>])
#
# Every folder is one static library made of its *.cpp files; *_test.cpp files
# become one GoogleTest program per folder, and *_fuzz.cpp files libFuzzer
# targets. Files under testing/ form the folder's test-support library, which
# the tests of this and of later folders link. A fuzz target links only its
# folder's library and the FUZZ_DEPS, so that building one compiles no more
# than the reader it drives needs.
function(corvane_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS;FUZZ_DEPS" ${ARGN})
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
    gtest_discover_tests(${name}_tests
      DISCOVERY_TIMEOUT 120
      PROPERTIES
        TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;CORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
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
