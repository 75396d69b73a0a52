# Cross toolchain: 64-bit Windows executables from mingw-w64.
set(QX_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
# Tests run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
