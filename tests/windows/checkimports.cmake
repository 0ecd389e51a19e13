# SPDX-License-Identifier: MIT
# Fails when a Windows program imports a DLL that a clean Windows 10 does not
# have: the program is linked statically, so it must need none of the
# compiler's (libstdc++, libgcc, winpthread) nor any other of ours. Run as
#   cmake -DOBJDUMP=<objdump> -DPROGRAM=<program.exe> -P checkimports.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
# Windows' own libraries that a program of this kind may use.
set(system_dlls advapi32 comctl32 comdlg32 dwmapi gdi32 kernel32 msvcrt ole32 oleaut32 shcore
    shell32 shlwapi user32 uxtheme)
set(foreign "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^DLL Name: " "" dll "${line}")
  string(TOLOWER "${dll}" name)
  string(REGEX REPLACE "\\.dll$" "" name "${name}")
  if(NOT name IN_LIST system_dlls AND NOT name MATCHES "^api-ms-win-")
    list(APPEND foreign "${dll}")
  endif()
endforeach()
if(NOT lines)
  message(FATAL_ERROR "${PROGRAM} shows no imported DLL at all: not a Windows program?")
endif()
if(foreign)
  message(FATAL_ERROR "${PROGRAM} needs DLLs that Windows does not have: ${foreign}")
endif()
message(STATUS "${PROGRAM} imports only Windows' own DLLs")
