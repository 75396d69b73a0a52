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
add_library(qxtestsupport STATIC ${CMAKE_SOURCE_DIR}/tests/support/testsupport.cpp)
target_link_libraries(qxtestsupport PUBLIC qxlib qxplatform_tools qxplatform_testonly GTest::gtest GTest::gmock)

# One test binary of the given SOURCES (relative to the calling folder). Each
# binary is one ctest test, so a Windows suite starts Wine once, not once per
# case. The administration library stand-in is linked unless ADMIN names
# another implementation (an in-memory fake, say).
function(qx_add_test name)
  cmake_parse_arguments(arg "" "ADMIN" "SOURCES;LIBS" ${ARGN})
  if(NOT arg_ADMIN)
    set(arg_ADMIN rkadminapi)
  endif()
  add_executable(${name} ${arg_SOURCES})
  qx_add_utf8_manifest(${name})
  target_link_libraries(${name} PRIVATE qxtestsupport ${arg_LIBS} GTest::gtest_main)
  set_target_properties(${name} PROPERTIES QX_ADMIN_LIBRARY ${arg_ADMIN})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QX_BIN_DIR=${qx_test_path_prefix}${CMAKE_BINARY_DIR}/bin;QX_SOURCE_DIR=${qx_test_path_prefix}${CMAKE_SOURCE_DIR}"
    TIMEOUT 900)
endfunction()
