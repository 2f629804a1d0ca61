# The shipped build: 32-bit Windows, posix thread model (std::thread).
set(triple i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# Runs only where the kernel can start 32-bit Wine; scripts/wine-run says so when it cannot.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
