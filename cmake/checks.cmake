# SPDX-License-Identifier: MIT
# Checks of the source tree and the build set-up, run by CTest.
#   lint    every source and build file carries the licence line; every C++
#           file is formatted by clang-format 14 (`make format`)
#   build   includes point down the layers; configuring stops with a clear
#           message without an 80-bit long double, Qt 6 or GoogleTest; the
#           checks themselves fail where they should
find_program(TANKREL_CLANG_FORMAT NAMES clang-format-14
             DOC "clang-format 14, which formats the C++ files")
set(tankrel_checks ${PROJECT_SOURCE_DIR}/cmake)

add_test(NAME lint.spdx
         COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P ${tankrel_checks}/checkspdx.cmake)
add_test(NAME lint.format
         COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR}
                 -DCLANG_FORMAT=${TANKREL_CLANG_FORMAT} -P ${tankrel_checks}/checkformat.cmake)
set_tests_properties(lint.spdx lint.format PROPERTIES LABELS lint TIMEOUT 60)

add_test(NAME layers.includes
         COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P ${tankrel_checks}/checklayers.cmake)
add_test(NAME build.checks_fail_where_they_should
         COMMAND ${CMAKE_COMMAND} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/checkselftest
                 -DCLANG_FORMAT=${TANKREL_CLANG_FORMAT} -P ${tankrel_checks}/checkselftest.cmake)
set_tests_properties(layers.includes build.checks_fail_where_they_should
                     PROPERTIES LABELS build TIMEOUT 60)

# Each configures the whole project once more in a scratch folder.
foreach(case
    "long_double_64|-DCMAKE_CXX_FLAGS=-mlong-double-64|needs a C\\+\\+ compiler whose long double is the x87 80-bit extended format"
    "no_qt|-DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON|Qt 6 \\(Core, Gui and Widgets, 6.4 or later\\) was not found.*qt6-base-dev"
    "no_googletest|-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON|GoogleTest was not found.*libgtest-dev.*-DBUILD_TESTING=OFF")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 arg)
  list(GET parts 2 expected)
  add_test(NAME build.configure_stops_with_${name}
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/configure-${name}
                   "-DGENERATOR=${CMAKE_GENERATOR}" -DCXX=${CMAKE_CXX_COMPILER}
                   "-DARGS=${arg}" "-DEXPECT=${expected}"
                   -P ${tankrel_checks}/checkconfigure.cmake)
  set_tests_properties(build.configure_stops_with_${name} PROPERTIES LABELS build TIMEOUT 120)
endforeach()

# Every test, the discovered ones included, has a label and a timeout.
add_test(NAME build.every_test_has_label_and_timeout
         COMMAND ${CMAKE_COMMAND} -DCTEST=${CMAKE_CTEST_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
                 -P ${tankrel_checks}/checkctest.cmake)
set_tests_properties(build.every_test_has_label_and_timeout PROPERTIES LABELS build TIMEOUT 120)

# The Windows tests' starter (tests/windows/wine-start.sh), with a stand-in
# for Wine: it starts again only a program that Wine failed to start.
add_test(NAME build.wine_start_retries_only_failed_starts
         COMMAND ${PROJECT_SOURCE_DIR}/tests/windows/wine-start-test.sh
                 ${PROJECT_SOURCE_DIR}/tests/windows/wine-start.sh
                 ${CMAKE_CURRENT_BINARY_DIR}/wine-start-test)
set_tests_properties(build.wine_start_retries_only_failed_starts PROPERTIES LABELS build TIMEOUT 60)
