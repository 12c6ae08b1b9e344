# What `cmake --install` puts under the prefix:
#   lib/libkessel.so.0.1, lib/libkesselhost.so.0.1   (SONAME carries major.minor:
#                                                     0.x releases break the ABI)
#   include/kessel/<folder>/...h                      (the repository's include paths)
#   lib/cmake/kessel/                                 (find_package(kessel 0.1))
#   lib/pkgconfig/kessel.pc                           (its variable "engine" names kessel-engine)
#   bin/kessel-engine                                 (the stand-in solver engine, kessel::engine)
#   bin/kessel-demo, lib/libkesselsample.so           (with KESSEL_DEMO)
# The string tables are static data inside the libraries: no resource files.
include(CMakePackageConfigHelpers)

set(KESSEL_SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
# $ORIGIN: libkessel finds libkesselhost beside it in any prefix.
set_target_properties(kesselhost PROPERTIES
  VERSION ${PROJECT_VERSION} SOVERSION ${KESSEL_SOVERSION} EXPORT_NAME host INSTALL_RPATH "$ORIGIN")
set_target_properties(kessel PROPERTIES
  VERSION ${PROJECT_VERSION} SOVERSION ${KESSEL_SOVERSION} EXPORT_NAME kessel INSTALL_RPATH "$ORIGIN")

# The 2-D geometry library and the containers are compiled into libkessel;
# kessel::geometry names them for users who need nothing else.
add_library(kesselgeometry INTERFACE)
set_target_properties(kesselgeometry PROPERTIES EXPORT_NAME geometry)
target_link_libraries(kesselgeometry INTERFACE kessel)

# The same names for a project that adds kessel with add_subdirectory.
add_library(kessel::kessel ALIAS kessel)
add_library(kessel::host ALIAS kesselhost)
add_library(kessel::geometry ALIAS kesselgeometry)

# A sanitized library needs the sanitizer runtime in every program linking it.
if(KESSEL_SANITIZE)
  target_link_options(kesselhost INTERFACE -fsanitize=address,undefined)
endif()

# The stand-in solver engine finds the libraries in the lib folder beside its
# bin folder; products name it through kessel::engine or pkg-config's
# "engine" variable.
file(RELATIVE_PATH kessel_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(kessel-engine PROPERTIES EXPORT_NAME engine INSTALL_RPATH "$ORIGIN/${kessel_bin_to_lib}")

install(TARGETS kesselhost kessel kesselgeometry kessel-engine EXPORT kesselTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Public headers: every header of the library's own source folders, each
# under its repository path, so a new file is installed without a CMake edit.
# The folders are named, not globbed: whatever else stands at the top of a
# checkout (a demo's output folder, a build tree, an editor's files) stays out.
# Tests, test doubles and OCCT-facing .hxx files stay behind.
set(KESSEL_PUBLIC_HEADER_FOLDERS
  containers EMCoreInterfaces emkern geomkernel geometry3dutils host kessel math plinthutils)
foreach(entry IN LISTS KESSEL_PUBLIC_HEADER_FOLDERS)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${entry}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kessel/${entry}
    FILES_MATCHING PATTERN "*.h" PATTERN "*.hpp" PATTERN "*.inl"
    PATTERN "*_test.h" EXCLUDE PATTERN "testing" EXCLUDE)
endforeach()

# find_dependency lines for the imported targets the exported ones name.
set(KESSEL_FIND_DEPENDENCIES "find_dependency(Threads)\n")
set(kessel_interface_libs "")
foreach(t kesselhost kessel)
  get_target_property(libs ${t} INTERFACE_LINK_LIBRARIES)
  if(libs)
    string(APPEND kessel_interface_libs ";${libs}")
  endif()
endforeach()
string(REGEX MATCHALL "Boost::[A-Za-z0-9_]+" boost_targets "${kessel_interface_libs}")
if(boost_targets)
  list(REMOVE_DUPLICATES boost_targets)
  list(TRANSFORM boost_targets REPLACE "^Boost::" "")
  list(REMOVE_ITEM boost_targets headers boost)
  string(APPEND KESSEL_FIND_DEPENDENCIES "find_dependency(Boost ${Boost_VERSION} COMPONENTS ${boost_targets})\n")
endif()
if(kessel_interface_libs MATCHES "(^|;)TK[A-Za-z]+(;|$)")
  string(APPEND KESSEL_FIND_DEPENDENCIES "find_dependency(OpenCASCADE)\n")
endif()
if(kessel_interface_libs MATCHES "nlohmann_json::")
  string(APPEND KESSEL_FIND_DEPENDENCIES "find_dependency(nlohmann_json)\n")
endif()

set(kessel_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/kessel)
install(EXPORT kesselTargets NAMESPACE kessel:: DESTINATION ${kessel_cmake_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/kesselConfig.cmake.in
  ${PROJECT_BINARY_DIR}/kesselConfig.cmake INSTALL_DESTINATION ${kessel_cmake_dir})
# 0.x: a new minor version may break the API, so 0.1 accepts 0.1.* only.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kesselConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kesselConfig.cmake ${PROJECT_BINARY_DIR}/kesselConfigVersion.cmake
  DESTINATION ${kessel_cmake_dir})

# pkg-config: paths relative to the .pc file, so `--prefix` at install time holds.
file(RELATIVE_PATH KESSEL_PC_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" KESSEL_PC_PREFIX "${KESSEL_PC_PREFIX}")
set(KESSEL_PC_LIBS "")
foreach(l ${CMAKE_DL_LIBS})
  string(APPEND KESSEL_PC_LIBS " -l${l}")
endforeach()
if(CMAKE_THREAD_LIBS_INIT)
  string(APPEND KESSEL_PC_LIBS " ${CMAKE_THREAD_LIBS_INIT}")
endif()
if(KESSEL_SANITIZE)
  string(APPEND KESSEL_PC_LIBS " -fsanitize=address,undefined")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/kessel.pc.in ${PROJECT_BINARY_DIR}/kessel.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kessel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(TARGET kessel-demo)
  # The demo finds libkesselhost through its RUNPATH, and opens libkessel and
  # the sample module from the same folder (demo/CMakeLists.txt).
  set_target_properties(kessel-demo PROPERTIES INSTALL_RPATH "$ORIGIN/${kessel_bin_to_lib}")
  set_target_properties(kesselsample PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS kessel-demo kesselsample
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

if(KESSEL_TESTS)
  # The library alone configures without GoogleTest and Google Benchmark, and
  # the published headers stand on their own; scripts/install-check.sh then
  # builds, installs and uses the library.
  add_test(NAME library_configures_alone
    COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${CMAKE_BINARY_DIR}/library-alone
      -G ${CMAKE_GENERATOR} --no-warn-unused-cli -DKESSEL_TESTS=OFF -DKESSEL_BENCH=OFF -DKESSEL_DEMO=ON
      -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
  add_test(NAME published_headers_stand_alone
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} "-DFOLDERS=${KESSEL_PUBLIC_HEADER_FOLDERS}"
      -P ${PROJECT_SOURCE_DIR}/cmake/CheckPublicHeaders.cmake)
endif()
