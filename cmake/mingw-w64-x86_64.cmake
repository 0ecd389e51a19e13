# SPDX-License-Identifier: MIT
# Cross-building the Windows program (64-bit, Windows 10 and 11) on Debian 12
# with MinGW-w64 (package g++-mingw-w64-x86-64-posix):
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The posix flavour of the compiler gives std::thread and std::mutex. Every
# program is linked statically (libgcc, libstdc++, winpthread), so that it
# runs on a clean Windows without a DLL of ours or of the compiler. Test
# programs run under Wine (see cmake/windows.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TANKREL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TANKREL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TANKREL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TANKREL_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TANKREL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
