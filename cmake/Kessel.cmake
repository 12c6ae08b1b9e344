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
  # Every test program fails a case that raises an assertion report it does not
  # record (host/testing/UnexpectedAssertReports.cpp). That file orders its
  # statics before all others, so a unity build keeps it on its own.
  set(unexpected_reports ${PROJECT_SOURCE_DIR}/host/testing/UnexpectedAssertReports.cpp)
  set_source_files_properties(${unexpected_reports} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/host/testing/TestSettingsFolder.cpp ${unexpected_reports})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_property(GLOBAL APPEND PROPERTY KESSEL_TEST_EXECUTABLES ${name})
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

# kessel_folder(<library target> <test executable> [LIBS <libs...>]
# Adds every .cpp of the calling folder to the library and every *_test.cpp to
# the folder's test executable, so adding a file needs no CMake edit.
#                [NO_UNITY <files...>])
# NO_UNITY names the folder's files that a unity build (CMAKE_UNITY_BUILD, which
# the test command turns on) must compile on their own: files whose file-local
# names clash with a neighbour's.
function(kessel_folder target tests)
  cmake_parse_arguments(ARG "" "" "LIBS;NO_UNITY" ${ARGN})
  foreach(f IN LISTS ARG_NO_UNITY)
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${f}
      DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} TARGET_DIRECTORY ${target}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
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

# kessel_link_tests_statically()
# With KESSEL_STATIC_TESTS, every test executable takes the libraries' objects
# whole into itself and is linked position-dependent. CTest starts one process
# per test case, and a process that loads the sanitised shared libraries spends
# most of its start relocating and copying their data pages; a position-
# dependent program has those addresses fixed when it is linked. The shared
# libraries, the engine, the demo and the installed files are the same either way.
# Call once, after every folder has added its sources and tests.
function(kessel_link_tests_statically)
  if(NOT KESSEL_TESTS OR NOT KESSEL_STATIC_TESTS)
    return()
  endif()
  add_library(kesselhost_static STATIC $<TARGET_OBJECTS:kesselhost>)
  kessel_public_includes(kesselhost_static)
  target_compile_features(kesselhost_static PUBLIC cxx_std_20)
  get_target_property(host_libs kesselhost LINK_LIBRARIES)
  target_link_libraries(kesselhost_static PUBLIC ${host_libs})
  if(KESSEL_SANITIZE)
    target_link_options(kesselhost_static INTERFACE -fsanitize=address,undefined)
  endif()

  add_library(kessel_static STATIC $<TARGET_OBJECTS:kessel> $<TARGET_OBJECTS:kesselgeom>)
  kessel_public_includes(kessel_static)
  target_link_libraries(kessel_static PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,kesselhost_static>")
  target_compile_options(kessel_static INTERFACE $<$<CXX_COMPILER_ID:GNU,Clang>:-ffp-contract=off>)

  # gold links these large programs in about half the time of the default linker.
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=gold KESSEL_HAVE_GOLD)
  set(gold "")
  if(KESSEL_HAVE_GOLD)
    set(gold -fuse-ld=gold)
  endif()
  get_property(tests GLOBAL PROPERTY KESSEL_TEST_EXECUTABLES)
  foreach(t IN LISTS tests)
    get_target_property(libs ${t} LINK_LIBRARIES)
    set(static_libs "")
    set(whole "")
    foreach(l IN LISTS libs)
      if(l STREQUAL "kessel")
        list(APPEND whole kessel_static)
      elseif(l STREQUAL "kesselhost")
        list(APPEND whole kesselhost_static)
      else()
        list(APPEND static_libs ${l})
      endif()
    endforeach()
    # Whole archives: objects that only register themselves (factories, commands)
    # are there as in the shared library.
    list(REMOVE_DUPLICATES whole)
    set(linked "")
    foreach(w IN LISTS whole)
      list(APPEND linked "$<LINK_LIBRARY:WHOLE_ARCHIVE,${w}>")
    endforeach()
    set_property(TARGET ${t} PROPERTY LINK_LIBRARIES ${linked} ${static_libs})
    # -rdynamic: the libraries' exported names stay visible to dlsym, as they
    # are from the shared libraries.
    target_link_options(${t} PRIVATE -no-pie -rdynamic ${gold})
    set_property(TARGET ${t} PROPERTY POSITION_INDEPENDENT_CODE OFF)
  endforeach()
endfunction()
