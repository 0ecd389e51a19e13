# SPDX-License-Identifier: MIT
# Fails on a source or build file without "SPDX-License-Identifier: MIT" in
# its first five lines, and on a file of a kind this check does not know, so
# that nothing is passed over unseen. Run as
#   cmake -DROOT=<source folder> -P checkspdx.cmake

cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -P checkspdx.cmake")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/projectfiles.cmake")
project_files("${ROOT}" files)

# Code, build and script files, and the data files written here that take a
# comment: these carry the line.
set(code_pattern
    "(\\.(cpp|h|cmake|sh|py|conf|svg|xml\\.in|manifest\\.in|rc\\.in|nsi)|(^|/)CMakeLists\\.txt|(^|/)Makefile|^\\.ci/run|^debian/(rules|[^/]*\\.1))$")
# Data and text that carry no line of their own: documents, pictures, the
# licence, tool settings, templates of data files, fuzzing corpora and
# dictionaries, log files of tests, the Debian package's data files.
set(data_pattern
    "(\\.(md|txt\\.in|png|ico|desktop\\.in|qrc|dict|fig)|^LICENSE|(^|/)\\.(gitignore|clang-format))$|^tests/fuzz/corpus/|^debian/(control|copyright|source/format|tankrel\\.manpages)$")

set(missing "")
set(unknown "")
set(code 0)
set(data 0)
foreach(f IN LISTS files)
  if(f MATCHES "${code_pattern}")
    math(EXPR code "${code} + 1")
    file(STRINGS "${ROOT}/${f}" head LIMIT_COUNT 5)
    if(NOT head MATCHES "SPDX-License-Identifier: MIT")
      list(APPEND missing "${f}")
    endif()
  elseif(f MATCHES "${data_pattern}")
    math(EXPR data "${data} + 1")
  else()
    list(APPEND unknown "${f}")
  endif()
endforeach()

set(problems "")
if(missing)
  list(LENGTH missing n)
  list(JOIN missing "\n  " text)
  string(APPEND problems
         "${n} file(s) without \"SPDX-License-Identifier: MIT\" in their first lines:\n  ${text}\n")
endif()
if(unknown)
  list(LENGTH unknown n)
  list(JOIN unknown "\n  " text)
  string(APPEND problems
         "${n} file(s) of a kind cmake/checkspdx.cmake does not know; give them the line "
         "and add their kind to code_pattern, or add it to data_pattern:\n  ${text}\n")
endif()
if(code EQUAL 0)
  string(APPEND problems "no source file found under ${ROOT}\n")
endif()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
message(STATUS "SPDX: ${code} source and build files carry the line; ${data} data files need none")
