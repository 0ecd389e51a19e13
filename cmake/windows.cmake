# SPDX-License-Identifier: MIT
# The Windows build, cross-built on Debian with cmake/mingw-w64-x86_64.cmake.
#
# Qt is not used on Windows: the window there is the Win32 one of win32/, so
# TANKREL_WITH_GUI (the Qt window) is off. The test programs are Windows
# programs; CTest runs them under Wine (wine64), in a Wine prefix of this build
# folder's own, made while building (target tankrel_wineprefix) so that no
# test waits for it and none shares it with the user's ~/.wine. GoogleTest is
# built from Debian's source package (googletest, /usr/src/googletest).
set(TANKREL_WITH_GUI OFF CACHE BOOL "Build the Qt window program (Linux only)" FORCE)

if(CMAKE_CROSSCOMPILING)
  find_program(TANKREL_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine
               DOC "Wine's loader of 64-bit Windows programs, which runs the tests")
  find_program(TANKREL_WINESERVER NAMES wineserver PATHS /usr/lib/wine /usr/lib64/wine
               DOC "Wine's server, waited for after making the Wine prefix")
  set(TANKREL_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix)
  # No debug chatter, and no offer to install Wine's Mono or Gecko.
  set(TANKREL_WINE_ENV WINEPREFIX=${TANKREL_WINEPREFIX} WINEDEBUG=-all
      WINEDLLOVERRIDES=mscoree,mshtml=)
  if(TANKREL_WINE64)
    # tests/windows/wine-start.sh starts a test program again when Wine
    # failed to start it (the program wrote nothing and ended in failure).
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${TANKREL_WINE_ENV}
        ${PROJECT_SOURCE_DIR}/tests/windows/wine-start.sh ${TANKREL_WINE64})
  endif()
endif()

# The zip and the installer of `make windows` (packaging/windows), at the top
# of the build folder beside Tankrel.exe.
set(TANKREL_WINDOWS_ZIP ${PROJECT_BINARY_DIR}/Tankrel-${PROJECT_VERSION}-win64.zip)
set(TANKREL_WINDOWS_INSTALLER ${PROJECT_BINARY_DIR}/Tankrel-${PROJECT_VERSION}-win64-setup.exe)
# The Tankrel.exe that both carry: the build's own, without its debug
# information.
set(TANKREL_WINDOWS_SHIPPED_EXE ${PROJECT_BINARY_DIR}/shipped/Tankrel.exe)

find_program(TANKREL_MAKENSIS makensis DOC "NSIS, which makes the Windows installer")

set(TANKREL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest's source tree, built for Windows with the tests")

# GoogleTest built from source with this compiler, as GTest::gtest,
# GTest::gtest_main, GTest::gmock and GTest::gmock_main.
function(tankrel_add_googletest)
  if(NOT EXISTS ${TANKREL_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR
      "GoogleTest's source was not found in ${TANKREL_GOOGLETEST_SOURCE}: the Windows "
      "tests build it. On Debian 12 install googletest (`make deps` does), or set "
      "TANKREL_GOOGLETEST_SOURCE. -DBUILD_TESTING=OFF builds the program without its tests.")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${TANKREL_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(GTest_FOUND TRUE PARENT_SCOPE)
  foreach(lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
endfunction()

# The Wine prefix, made once per build folder; wineboot takes a while the
# first time, and tests running side by side must not each start it.
function(tankrel_add_wineprefix)
  if(NOT CMAKE_CROSSCOMPILING OR NOT TANKREL_WINE64)
    return()
  endif()
  add_custom_command(
    OUTPUT ${TANKREL_WINEPREFIX}/system.reg
    COMMAND ${CMAKE_COMMAND} -E env ${TANKREL_WINE_ENV} ${TANKREL_WINE64} wineboot --init
    COMMAND ${CMAKE_COMMAND} -E env ${TANKREL_WINE_ENV} ${TANKREL_WINESERVER} -w
    COMMENT "Making the Wine prefix of the Windows tests"
    VERBATIM)
  add_custom_target(tankrel_wineprefix ALL DEPENDS ${TANKREL_WINEPREFIX}/system.reg)
endfunction()
