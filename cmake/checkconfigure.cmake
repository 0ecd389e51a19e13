# SPDX-License-Identifier: MIT
# Configures the project into a scratch folder with ARGS and expects the
# configure step to stop with a message matching EXPECT. Run as
#   cmake -DSOURCE_DIR=... -DWORK=<scratch folder> -DGENERATOR=... -DCXX=<compiler>
#         "-DARGS=<arg>;<arg>" "-DEXPECT=<regex>" -P checkconfigure.cmake

cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK}" -G "${GENERATOR}"
          "-DCMAKE_CXX_COMPILER=${CXX}" ${ARGS}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE "${WORK}")
# CMake breaks long messages into lines; compare them as one.
string(REGEX REPLACE "[ \t\n]+" " " said "${err}")
if(rc EQUAL 0)
  message(FATAL_ERROR "configuring with ${ARGS} succeeded; expected it to stop with: ${EXPECT}")
endif()
if(NOT said MATCHES "${EXPECT}")
  message(FATAL_ERROR "configuring with ${ARGS} stopped, but without the message ${EXPECT}:\n${err}")
endif()
message(STATUS "configuring with ${ARGS} stops with: ${CMAKE_MATCH_0}")
