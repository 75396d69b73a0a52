# Adds every .cpp of the given folders to a target. Folders are globbed so
# that a new unit needs no edit of a shared list.
function(qx_glob_sources target)
  foreach(dir ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    target_sources(${target} PRIVATE ${srcs})
  endforeach()
endfunction()

# A program that links statically on Windows.
function(qx_add_program name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE qxlib rkadminapi)
endfunction()

# A stand-in for one of the product's tools. It keeps the tool's exact file
# name ("rkconf.exe") on both platforms, since the programs name it so.
function(qx_add_tool target file_name)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE qxplatform)
  if(WIN32)
    string(REGEX REPLACE "\\.exe$" "" base ${file_name})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${base})
  else()
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${file_name} SUFFIX "")
  endif()
endfunction()
