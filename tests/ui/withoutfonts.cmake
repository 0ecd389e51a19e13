# SPDX-License-Identifier: MIT
# Runs the window tests with fonts that lack Arial and Liberation Sans
# (FONTCONFIG_FILE): every test passes except the ones that measure text,
# which skip and say which font is missing. Run as
#   cmake -DPROGRAM=<ui_tests> -DFONTCONFIG_FILE=<conf> -P withoutfonts.cmake

cmake_minimum_required(VERSION 3.25)
set(platform "$ENV{QT_QPA_PLATFORM}")
if(platform STREQUAL "")
  set(platform offscreen)
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "FONTCONFIG_FILE=${FONTCONFIG_FILE}" "QT_QPA_PLATFORM=${platform}"
          "${PROGRAM}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the window tests failed without the Liberation fonts (${rc})")
endif()
foreach(test WindowTest.LabelsKeepLeftTopAndFitTheirText
             HelpWindow.EveryLineFitsTheMemoWithoutWrapping)
  if(NOT out MATCHES "\\[  SKIPPED \\] ${test} ")
    message(FATAL_ERROR "${test} did not skip without the Liberation fonts")
  endif()
endforeach()
