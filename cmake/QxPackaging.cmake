# What `cmake --install` lays out and `cpack` bundles: the release, which is
# the two programs, their message catalogs in bin/nls/<language>/ (where
# init_nlspath looks for them, beside the programs) and the installers'
# README; nothing else. The product's outside libraries are not part of it:
# the programs load the product's own.
#
# The sandbox (qx-sandbox, the stand-ins of the product's tools and, on
# Windows, of its DLLs) is the component "sandbox", installed only when asked
# for (`cmake --install DIR --component sandbox`), into the same bin folder so
# that the programs beside it load the stand-ins.

install(TARGETS znweb_config znweb_unconfig RUNTIME DESTINATION bin COMPONENT release)
foreach(language en de)
  install(FILES ${CMAKE_BINARY_DIR}/bin/nls/${language}/rkwntcfg.cat DESTINATION bin/nls/${language}
          COMPONENT release)
endforeach()
# The installers' README names the bundles of this version; on Windows it has
# the system's line ends (CRLF) whatever the checkout's.
if(WIN32)
  set(qx_readme_newlines CRLF)
else()
  set(qx_readme_newlines UNIX)
endif()
configure_file(${CMAKE_SOURCE_DIR}/packaging/README.txt ${CMAKE_BINARY_DIR}/packaging/README.txt @ONLY
               NEWLINE_STYLE ${qx_readme_newlines})
install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION . COMPONENT release)

set(qx_sandbox_targets qx-sandbox sandbox_ledrainit sandbox_rkconf sandbox_sendrald sandbox_tlsbind sandbox_tlsprobe)
foreach(lib nlcat32 ptlnote mbfmt1 rkadminapi)
  get_target_property(imported ${lib} IMPORTED)
  get_target_property(type ${lib} TYPE)
  if(NOT imported AND type STREQUAL "SHARED_LIBRARY")
    list(APPEND qx_sandbox_targets ${lib})
  endif()
endforeach()
install(TARGETS ${qx_sandbox_targets} RUNTIME DESTINATION bin COMPONENT sandbox EXCLUDE_FROM_ALL)

# The bundle: an archive of the release alone, named after the version and
# the architecture. (scripts/release makes the published bundles, in a fixed
# form, from the same install.)
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86)
elseif(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x64)
else()
  set(CPACK_GENERATOR TGZ)
  set(CPACK_SYSTEM_NAME linux)
endif()
set(CPACK_PACKAGE_NAME znweb)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_COMPONENTS_ALL release)
include(CPack)
