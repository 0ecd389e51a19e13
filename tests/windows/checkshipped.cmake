# SPDX-License-Identifier: MIT
# Fails when the Tankrel.exe that users download carries debug information,
# when it lost the resources Windows shows (icon, manifest, version), or when
# the zip holds another Tankrel.exe than that one. Run as
#   cmake -DOBJDUMP=<objdump> -DSHIPPED=<Tankrel.exe> -DZIP=<zip> -DWORK=<folder>
#         -P checkshipped.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -h ${SHIPPED} OUTPUT_VARIABLE sections RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -h ${SHIPPED} failed")
endif()
string(REGEX MATCHALL "\\.debug_[a-z_]+" debug "${sections}")
if(debug)
  list(REMOVE_DUPLICATES debug)
  message(FATAL_ERROR "${SHIPPED} carries debug information: ${debug}")
endif()
if(NOT sections MATCHES "\\.rsrc")
  message(FATAL_ERROR "${SHIPPED} has no resources left")
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${ZIP} does not unpack")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SHIPPED} ${WORK}/Tankrel/Tankrel.exe
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "The zip's Tankrel/Tankrel.exe is not ${SHIPPED}")
endif()
file(SIZE ${SHIPPED} size)
message(STATUS "${SHIPPED}: ${size} bytes, no debug information; the zip carries it")
