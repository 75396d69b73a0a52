# GoogleTest: the system's package natively, built from its sources when
# cross-compiling (the Debian package ships them under /usr/src/googletest).
if(CMAKE_CROSSCOMPILING)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()

# Under Wine the host's folders are seen through drive Z:.
if(CMAKE_CROSSCOMPILING AND WIN32)
  set(qx_test_path_prefix "Z:")
else()
  set(qx_test_path_prefix "")
endif()

# Test helpers shared by every suite (tests/support).
add_library(qxtestsupport STATIC)
qx_glob_sources(qxtestsupport tests/support)
target_link_libraries(qxtestsupport PUBLIC qxlib GTest::gtest GTest::gmock)

# One test binary per folder: every tests/*.cpp beside the caller (or DIR). Each binary
# is one ctest test, so a Windows suite starts Wine once, not once per case.
# The administration library stand-in is linked unless ADMIN names another
# implementation (an in-memory fake, say).
function(qx_add_test name)
  cmake_parse_arguments(arg "" "ADMIN;DIR" "SOURCES;LIBS" ${ARGN})
  if(NOT arg_ADMIN)
    set(arg_ADMIN rkadminapi)
  endif()
  if(NOT arg_DIR)
    set(arg_DIR tests)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${arg_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${arg_SOURCES})
  qx_add_utf8_manifest(${name})
  target_link_libraries(${name} PRIVATE qxtestsupport ${arg_ADMIN} ${arg_LIBS} GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QX_BIN_DIR=${qx_test_path_prefix}${CMAKE_BINARY_DIR}/bin;QX_SOURCE_DIR=${qx_test_path_prefix}${CMAKE_SOURCE_DIR}"
    TIMEOUT 900)
endfunction()
