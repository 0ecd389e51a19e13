# SPDX-License-Identifier: MIT
# The storage tests of the Windows build, run under Wine: the format, the
# reader and the error texts (the same sources as on Linux), and the save
# through Windows' own file calls (*_win_test.cpp). The other storage tests
# drive the POSIX system calls and run on Linux only.
add_executable(storage_win_tests
  figformat_test.cpp
  figpath_test.cpp
  figreader_test.cpp
  figfile_win_test.cpp)
tankrel_target_defaults(storage_win_tests)
target_include_directories(storage_win_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(storage_win_tests PRIVATE
  _WIN32_WINNT=0x0A00 WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
# The shared helpers make their scratch folder with mkdtemp, which the
# Windows C library lacks: mkdtemp_win.h gives it to every source.
target_compile_options(storage_win_tests PRIVATE
  -include ${CMAKE_CURRENT_SOURCE_DIR}/mkdtemp_win.h)
target_link_libraries(storage_win_tests PRIVATE tankrel_storage advapi32 GTest::gtest_main)
# Two rows of the path table hold Linux file names with backslashes in them;
# on Windows a backslash ends a folder's name (WinFigPathTest).
gtest_discover_tests(storage_win_tests TEST_PREFIX "storage."
  TEST_FILTER "-Executables/FigPathOf.ReplacesOrAppendsTheExtension/backslash*"
  PROPERTIES LABELS unit TIMEOUT 60)
