# SPDX-License-Identifier: MIT
# Fails when an #include crosses a layer the wrong way. Run as
#   cmake -DROOT=<source folder> -P checklayers.cmake
#
#   app/  ->  ui/ | win32/  ->  storage/  ->  engine/
#                  |     \                      ^
#                  |      +->  display/  -------+
#                  +-->  platform/
#
# engine/    includes engine/ and the C++ standard library, nothing else;
# storage/   includes storage/ and engine/ (and POSIX or Windows), no Qt;
# display/   includes display/ and engine/, no Qt;
# platform/  includes platform/ only (and Qt, POSIX or Windows);
# ui/        includes anything but app/, win32/, tests/ and bench/;
# win32/     the same as ui/ for Windows, without Qt;
# app/       includes any layer, not tests/ or bench/.
# display/ and win32/ are checked where they exist; the others must exist.
#
# tests/<layer>/ may include what its layer may include, its own folder and
# tests/support/, with GoogleTest besides; tests/support/ only engine/ and the
# standard library, so that every test can use it. Tests across layers have
# folders of their own: integration/ (no window, so no Qt), stress/ (any layer,
# the storage and window test helpers), fuzz/ (no Qt); install/ includes none
# of the project's headers. bench/ includes any layer but no test. A folder
# under tests/ that holds C++ files and has no rule here fails the check until
# it gets one.
#
# A quoted include names its folder ("engine/logstate.h", "tests/support/x.h")
# or a file beside the includer ("tankrelu.moc"); one that climbs out with ".."
# is refused.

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

# folder -> the folders its quoted includes may name (a layer, or tests/<x>);
# and whether angle includes are limited to the standard library (STD) or
# merely kept free of Qt (NOQT) or free (ANY). In tests/, GoogleTest's headers
# come on top of STD.
set(required_layers engine storage platform ui app)
set(optional_layers display win32)

set(allowed_engine engine)
set(angle_engine STD)
set(allowed_storage storage engine)
set(angle_storage NOQT)
set(allowed_display display engine)
set(angle_display NOQT)
set(allowed_platform platform)
set(angle_platform ANY)
set(allowed_ui ui display storage engine platform)
set(angle_ui ANY)
set(allowed_win32 win32 display storage engine platform)
set(angle_win32 NOQT)
set(allowed_app app ui win32 display storage engine platform)
set(angle_app ANY)

set(allowed_tests/support tests/support engine)
set(angle_tests/support STD)
foreach(layer IN LISTS required_layers optional_layers)
  set(allowed_tests/${layer} tests/${layer} tests/support ${allowed_${layer}})
  set(angle_tests/${layer} ${angle_${layer}})
endforeach()
set(allowed_tests/integration tests/integration tests/support engine storage display platform ui)
set(angle_tests/integration NOQT)
set(allowed_tests/stress
    tests/stress tests/storage tests/ui tests/support engine storage display platform ui)
set(angle_tests/stress ANY)
set(allowed_tests/fuzz tests/fuzz tests/support engine storage display ui)
set(angle_tests/fuzz NOQT)
# The Windows services and file mechanics, cross-built without a window.
set(allowed_tests/windows tests/windows tests/storage tests/support engine storage display platform)
set(angle_tests/windows NOQT)
# The package test's driver, loaded into the installed program: Qt only.
set(allowed_tests/install tests/install)
set(angle_tests/install ANY)
set(allowed_bench bench app ui win32 display storage engine platform)
set(angle_bench ANY)

# The folders to check, each with its rule.
set(folders "")
foreach(layer IN LISTS required_layers)
  if(IS_DIRECTORY "${ROOT}/${layer}")
    list(APPEND folders ${layer})
  else()
    message(SEND_ERROR "no folder ${ROOT}/${layer}: the layers are not where this check looks")
  endif()
endforeach()
foreach(folder IN LISTS optional_layers ITEMS bench)
  if(IS_DIRECTORY "${ROOT}/${folder}")
    list(APPEND folders ${folder})
  endif()
endforeach()

set(violations "")
file(GLOB test_entries LIST_DIRECTORIES true RELATIVE "${ROOT}" "${ROOT}/tests/*")
list(SORT test_entries)
foreach(entry IN LISTS test_entries)
  if(IS_DIRECTORY "${ROOT}/${entry}")
    file(GLOB_RECURSE cxx LIST_DIRECTORIES false "${ROOT}/${entry}/*.cpp" "${ROOT}/${entry}/*.h")
    if(NOT DEFINED allowed_${entry})
      if(cxx)
        list(APPEND violations "${entry}/: no rule says what its tests may include")
      endif()
    else()
      list(APPEND folders ${entry})
    endif()
  elseif(entry MATCHES "\\.(cpp|h)$")
    list(APPEND violations "${entry}: a test belongs in the folder of what it tests")
  endif()
endforeach()

set(checked 0)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE sources LIST_DIRECTORIES false
       "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.h")
  set(is_test FALSE)
  if(folder MATCHES "^tests/")
    set(is_test TRUE)
  endif()
  foreach(source IN LISTS sources)
    math(EXPR checked "${checked} + 1")
    file(RELATIVE_PATH name "${ROOT}" "${source}")
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(header "${CMAKE_MATCH_1}")
        if(header MATCHES "\\.\\.")
          list(APPEND violations "${name}: \"${header}\" climbs out of its folder")
        elseif(header MATCHES "/")
          # tests/<folder> counts as one folder of its own.
          string(REGEX MATCH "^tests/[^/]+/" target "${header}")
          if(NOT target)
            string(REGEX MATCH "^[^/]+/" target "${header}")
          endif()
          string(REGEX REPLACE "/$" "" target "${target}")
          if(NOT target IN_LIST allowed_${folder})
            list(APPEND violations
                 "${name}: ${folder}/ may not include \"${header}\" (allowed: ${allowed_${folder}})")
          endif()
        endif()
      elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
        set(header "${CMAKE_MATCH_1}")
        set(test_header FALSE)
        if(is_test AND header MATCHES "^(gtest|gmock)/")
          set(test_header TRUE)
        endif()
        if(angle_${folder} STREQUAL "STD" AND NOT header IN_LIST standard_headers
           AND NOT test_header)
          list(APPEND violations
               "${name}: ${folder}/ uses the C++ standard library only, not <${header}>")
        elseif(angle_${folder} STREQUAL "NOQT" AND header MATCHES "^Q|^qt")
          list(APPEND violations "${name}: ${folder}/ builds without Qt, not <${header}>")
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
  message(FATAL_ERROR "${count} include(s) cross a layer the wrong way or have no rule:\n  ${text}")
endif()
if(checked EQUAL 0)
  message(FATAL_ERROR "no source file found under ${ROOT}")
endif()
message(STATUS "layers: ${checked} files, every include points down")
