# SPDX-License-Identifier: MIT
# Fails when a shared file of storage/ (one not named *_posix.* or *_win.*, and
# not the POSIX seam filesystem.h) includes anything but the C++ standard
# library and other shared files: the order of a save's steps and the
# kept-copy rules must compile unchanged on every system. Run as
#   cmake -DROOT=<source folder> -P checkportable.cmake

cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -P checkportable.cmake")
endif()

set(standard_headers
  algorithm any array atomic bit bitset charconv chrono compare concepts
  cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath cstdarg
  cstddef cstdint cstdio cstdlib cstring ctime deque exception
  filesystem format functional iomanip ios iosfwd istream iterator limits list
  map memory new numeric optional ostream set span sstream stdexcept string
  string_view system_error tuple type_traits unordered_map unordered_set
  utility variant vector)

file(GLOB sources LIST_DIRECTORIES false "${ROOT}/storage/*.cpp" "${ROOT}/storage/*.h")
set(violations "")
set(checked 0)
foreach(source IN LISTS sources)
  get_filename_component(name "${source}" NAME)
  if(name MATCHES "_posix\\.|_win\\." OR name MATCHES "^filesystem\\.")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "<([^>]+)>")
      if(NOT CMAKE_MATCH_1 IN_LIST standard_headers)
        list(APPEND violations "storage/${name}: <${CMAKE_MATCH_1}> is no C++ standard header")
      endif()
    elseif(line MATCHES "\"([^\"]+)\"")
      set(header "${CMAKE_MATCH_1}")
      if(header MATCHES "_posix\\.|_win\\.|^storage/filesystem\\.h$" OR
         NOT header MATCHES "^(storage|engine)/")
        list(APPEND violations "storage/${name}: \"${header}\" belongs to one system")
      endif()
    endif()
  endforeach()
endforeach()

list(LENGTH violations count)
if(count GREATER 0)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "${count} system-bound include(s) in shared storage files:\n  ${text}")
endif()
if(checked LESS 5)
  message(FATAL_ERROR "only ${checked} shared files found under ${ROOT}/storage")
endif()
message(STATUS "storage: ${checked} shared files, none bound to one system")
