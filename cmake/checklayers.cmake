# SPDX-License-Identifier: MIT
# Fails when an #include crosses a layer the wrong way. Run as
#   cmake -DROOT=<source folder> -P checklayers.cmake
#
#   app/  ->  ui/ | win32/  ->  storage/  ->  engine/
#              |
#              +-->  display/  ->  engine/
#              |
#              +-->  platform/
#
# engine/    includes engine/ and the C++ standard library, nothing else;
# storage/   includes storage/ and engine/ (and POSIX), no Qt;
# platform/  includes platform/ and engine/ (and Qt, POSIX), not ui/ or app/;
# display/   includes display/ and engine/ and the C++ standard library;
# ui/        includes anything but app/ and win32/;
# win32/     includes win32/, display/, engine/ and platform/ (and Windows), no Qt.
# A quoted include names its folder ("engine/logstate.h") or a file beside the
# includer ("tankrelu.moc"); one that climbs out with ".." is refused.

cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -P checklayers.cmake")
endif()

# The headers of the C++20 standard library, the C ones in both spellings.
set(standard_headers
  algorithm any array atomic barrier bit bitset charconv chrono codecvt compare
  complex concepts condition_variable coroutine deque exception execution
  expected filesystem format forward_list fstream functional future
  initializer_list iomanip ios iosfwd iostream istream iterator latch limits
  list locale map memory memory_resource mutex new numbers numeric optional
  ostream queue random ranges ratio regex scoped_allocator semaphore set
  shared_mutex source_location span sstream stack stdexcept stop_token
  streambuf string string_view syncstream system_error thread tuple
  type_traits typeindex typeinfo unordered_map unordered_set utility valarray
  variant vector version)
foreach(c assert ctype errno fenv float inttypes limits locale math setjmp signal
          stdarg stddef stdint stdio stdlib string time uchar wchar wctype)
  list(APPEND standard_headers c${c} ${c}.h)
endforeach()

# layer -> the layers its quoted includes may name; and whether angle
# includes are limited to the standard library (STD) or merely kept free of
# Qt (NOQT) or free (ANY).
set(allowed_engine engine)
set(angle_engine STD)
set(allowed_storage storage engine)
set(angle_storage NOQT)
set(allowed_platform platform engine)
set(angle_platform ANY)
set(allowed_display display engine)
set(angle_display STD)
set(allowed_ui ui storage display engine platform)
set(angle_ui ANY)
set(allowed_win32 win32 display engine platform)
set(angle_win32 NOQT)
set(allowed_app app ui win32 storage display engine platform)
set(angle_app ANY)

set(violations "")
set(checked 0)
foreach(layer engine storage platform display ui win32 app)
  if(NOT IS_DIRECTORY "${ROOT}/${layer}")
    message(SEND_ERROR "no folder ${ROOT}/${layer}: the layers are not where this check looks")
    continue()
  endif()
  file(GLOB_RECURSE sources LIST_DIRECTORIES false
       "${ROOT}/${layer}/*.cpp" "${ROOT}/${layer}/*.h")
  foreach(source IN LISTS sources)
    math(EXPR checked "${checked} + 1")
    file(RELATIVE_PATH name "${ROOT}" "${source}")
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(header "${CMAKE_MATCH_1}")
        if(header MATCHES "\\.\\.")
          list(APPEND violations "${name}: \"${header}\" climbs out of its folder")
        elseif(header MATCHES "^([^/]+)/")
          set(target "${CMAKE_MATCH_1}")
          if(NOT target IN_LIST allowed_${layer})
            list(APPEND violations
                 "${name}: ${layer}/ may not include \"${header}\" (allowed: ${allowed_${layer}})")
          endif()
        endif()
      elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
        set(header "${CMAKE_MATCH_1}")
        if(angle_${layer} STREQUAL "STD" AND NOT header IN_LIST standard_headers)
          list(APPEND violations
               "${name}: ${layer}/ uses the C++ standard library only, not <${header}>")
        elseif(angle_${layer} STREQUAL "NOQT" AND header MATCHES "^Q|^qt")
          list(APPEND violations "${name}: ${layer}/ builds without Qt, not <${header}>")
        endif()
      else()
        list(APPEND violations "${name}: an include this check cannot read: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

list(LENGTH violations count)
if(count GREATER 0)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "${count} include(s) cross a layer the wrong way:\n  ${text}")
endif()
if(checked EQUAL 0)
  message(FATAL_ERROR "no source file found under ${ROOT}")
endif()
message(STATUS "layers: ${checked} files, every include points down")
