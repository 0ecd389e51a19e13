# SPDX-License-Identifier: MIT
# Runs the log file's decimal-comma test in a German locale made for this run
# in LOCALES (localedef, Debian package locales), so that the test runs even
# where no such locale is installed, as on a fresh CI machine. Run as
#   cmake -DPROGRAM=<storage_tests> -DLOCALES=<folder> -P withlocale.cmake

cmake_minimum_required(VERSION 3.25)
find_program(localedef localedef)
if(NOT localedef)
  message(FATAL_ERROR "localedef not found (Debian package locales)")
endif()
file(REMOVE_RECURSE "${LOCALES}")
file(MAKE_DIRECTORY "${LOCALES}")
execute_process(COMMAND "${localedef}" -i de_DE -f UTF-8 "${LOCALES}/de_DE.UTF-8"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "localedef could not make de_DE.UTF-8 (${rc}): ${out}${err}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "LOCPATH=${LOCALES}" "${PROGRAM}"
          --gtest_filter=NumberLineLocale.DecimalPointIsAlwaysPoint
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE "${LOCALES}")
message("${out}${err}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "\\[  PASSED  \\] 1 test" OR out MATCHES "SKIPPED")
  message(FATAL_ERROR "the decimal-comma test did not pass in de_DE.UTF-8 (${rc})")
endif()
