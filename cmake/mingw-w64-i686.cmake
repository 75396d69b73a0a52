# Cross toolchain: 32-bit Windows executables from mingw-w64, for a product
# installed by its 32-bit installer. This machine's Wine cannot start 32-bit
# programs, so no emulator is set: the build compiles and its checks of
# imports and resources run, its test programs are not run.
set(QX_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
