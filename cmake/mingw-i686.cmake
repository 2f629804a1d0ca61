# The shipped build: 32-bit Windows, posix thread model (std::thread).
set(triple i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# Runs under the 32-bit Wine that scripts/wine32-setup makes (qemu-i386 and Debian's i386 Wine).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine32/wine-run)
