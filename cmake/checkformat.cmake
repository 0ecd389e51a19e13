# SPDX-License-Identifier: MIT
# Fails on a C++ file that clang-format 14 with the committed .clang-format
# would change (`make format` rewrites them). Run as
#   cmake -DROOT=<source folder> -DCLANG_FORMAT=<clang-format 14> -P checkformat.cmake

cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -DCLANG_FORMAT=<program> -P checkformat.cmake")
endif()
if(NOT CLANG_FORMAT OR NOT EXISTS "${CLANG_FORMAT}")
  message(FATAL_ERROR "clang-format 14 was not found: install the Debian package clang-format-14 "
                      "(`make deps` does) and configure again")
endif()
# Each version formats a little differently; the committed files follow 14.
execute_process(COMMAND "${CLANG_FORMAT}" --version OUTPUT_VARIABLE version RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT version MATCHES "clang-format version 14\\.")
  message(FATAL_ERROR "${CLANG_FORMAT} is not clang-format 14 (${version})")
endif()
if(NOT EXISTS "${ROOT}/.clang-format")
  message(FATAL_ERROR "no ${ROOT}/.clang-format to format by")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/projectfiles.cmake")
project_files("${ROOT}" files)
list(FILTER files INCLUDE REGEX "\\.(cpp|h)$")
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "no C++ file found under ${ROOT}")
endif()

execute_process(
  COMMAND "${CLANG_FORMAT}" --style=file --dry-run --Werror --ferror-limit=1 ${files}
  WORKING_DIRECTORY "${ROOT}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  # One line per file that would change: "<file>:<line>:<col>: error: code should be clang-formatted".
  string(REGEX MATCHALL "[^\n]+: error: [^\n]+" lines "${err}")
  set(unformatted "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^:]+):[0-9]+:[0-9]+: error:")
      list(APPEND unformatted "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES unformatted)
  list(LENGTH unformatted n)
  list(JOIN unformatted "\n  " text)
  if(n EQUAL 0)
    message(FATAL_ERROR "${CLANG_FORMAT} failed (${rc}):\n${err}")
  endif()
  message(FATAL_ERROR "${n} of ${count} C++ file(s) are not formatted; `make format` "
                      "rewrites them:\n  ${text}")
endif()
message(STATUS "format: ${count} C++ files as clang-format 14 writes them")
