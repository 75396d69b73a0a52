# The version the programs carry in their version resource: the project's;
# the maker beside it (company, copyright) is set with it.
set(QX_VERSION ${PROJECT_VERSION})

# One of the two programs: qxlib and the administration library stand-in.
# (Every executable of the Windows build links the compiler's runtime
# statically: the toolchain file sets it. The product's libraries are DLLs.) On Windows it carries an application manifest (administrator
# rights, the supported Windows versions, UTF-8 as its ANSI code page) and a
# version resource, built by the resource compiler.
function(qx_add_program name description)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE qxlib)
  set_target_properties(${name} PROPERTIES QX_ADMIN_LIBRARY rkadminapi)
  if(WIN32)
    qx_add_windows_resources(${name} "${description}" requireAdministrator)
    add_test(NAME ${name}_resources
      COMMAND ${CMAKE_COMMAND} -DRC=${CMAKE_RC_COMPILER} -DPROGRAM=$<TARGET_FILE:${name}>
              -DDESCRIPTION=${description} -DVERSION=${QX_VERSION} -DMAKER=${QX_MAKER} -P ${CMAKE_SOURCE_DIR}/cmake/windows/check_resources.cmake)
    # The product's DLLs as the product ships them, mbfmt1 by ordinal.
    add_test(NAME ${name}_imports
      COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DPROGRAM=$<TARGET_FILE:${name}>
              -P ${CMAKE_SOURCE_DIR}/cmake/windows/check_imports.cmake)
  else()
    # As on Windows, the compiler's runtime is part of the program: a run
    # starts without loading and relocating the shared C++ runtime.
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

# Stand-in tools and test programs on Windows: the programs' code page.
function(qx_add_utf8_manifest name)
  if(WIN32)
    set(QX_UTF8_MANIFEST ${CMAKE_SOURCE_DIR}/cmake/windows/utf8.manifest)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/windows/utf8.rc.in ${CMAKE_BINARY_DIR}/utf8.rc @ONLY)
    target_sources(${name} PRIVATE ${CMAKE_BINARY_DIR}/utf8.rc)
    set_source_files_properties(${CMAKE_BINARY_DIR}/utf8.rc PROPERTIES OBJECT_DEPENDS ${QX_UTF8_MANIFEST})
  endif()
endfunction()

function(qx_add_windows_resources name description level)
  set(QX_PROGRAM_NAME ${name})
  set(QX_FILE_DESCRIPTION "${description}")
  set(QX_EXECUTION_LEVEL ${level})
  string(REPLACE "." "," QX_VERSION_COMMAS ${QX_VERSION})
  set(QX_MANIFEST_FILE ${CMAKE_CURRENT_BINARY_DIR}/${name}.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/windows/program.manifest.in ${QX_MANIFEST_FILE} @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/windows/program.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc @ONLY)
  target_sources(${name} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}.rc PROPERTIES OBJECT_DEPENDS ${QX_MANIFEST_FILE})
endfunction()

# A stand-in for one of the product's tools. It keeps the tool's exact file
# name ("rkconf.exe") on both platforms, since the programs name it so.
function(qx_add_tool target file_name)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE qxplatform_tools)
  qx_add_utf8_manifest(${target})
  if(WIN32)
    string(REGEX REPLACE "\\.exe$" "" base ${file_name})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${base})
  else()
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${file_name} SUFFIX "")
  endif()
endfunction()
