# kessel_public_includes(<target>)
# Headers are included from the repository root (#include "math/geometry/Box.h");
# once installed, from <prefix>/include/kessel with the same paths.
function(kessel_public_includes target)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/kessel>)
endfunction()

# kessel_add_tests(<name> LIBS <libs...> SOURCES <files...>)
# One test executable per folder; CTest sees each of its test cases as a test
# of its own ("<name>.<Suite>.<Case>"), so that `ctest -j` spreads them, a
# timeout holds for one case and a slow or hanging case is named. The cases
# are listed when CTest runs (PRE_TEST), not after every link.
# With KESSEL_TESTS off there is no test executable: guard any further setting
# of one with if(TARGET <name>) (the test library_configures_alone checks it).
include(GoogleTest)
# Seconds one test case may take (under the sanitizers, on a loaded machine).
set(KESSEL_TEST_CASE_TIMEOUT 300 CACHE STRING "Seconds one test case may run before CTest stops it")
function(kessel_add_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES OR NOT KESSEL_TESTS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/host/testing/TestSettingsFolder.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    EXTRA_ARGS --gtest_brief=1
    DISCOVERY_MODE PRE_TEST
    # Listing the cases starts the sanitised executable once: generous for a busy machine.
    DISCOVERY_TIMEOUT 120
    PROPERTIES
      ENVIRONMENT "KESSEL_SETTINGS_DIR=${CMAKE_BINARY_DIR}/test-settings"
      TIMEOUT ${KESSEL_TEST_CASE_TIMEOUT})
endfunction()

# kessel_add_bench(<name> LIBS <libs...> SOURCES <files...>)
function(kessel_add_bench name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# kessel_folder(<library target> <test executable> [LIBS <libs...>])
# Adds every .cpp of the calling folder to the library and every *_test.cpp to
# the folder's test executable, so adding a file needs no CMake edit.
function(kessel_folder target tests)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(lib_sources "")
  set(test_sources "")
  foreach(f IN LISTS all_sources)
    if(f MATCHES "_test\\.cpp$")
      list(APPEND test_sources ${f})
    else()
      list(APPEND lib_sources ${f})
    endif()
  endforeach()
  if(lib_sources)
    target_sources(${target} PRIVATE ${lib_sources})
  endif()
  if(NOT ARG_LIBS)
    set(ARG_LIBS ${target})
  endif()
  kessel_add_tests(${tests} LIBS ${ARG_LIBS} SOURCES ${test_sources})
endfunction()
