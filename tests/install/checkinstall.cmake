# Installs the build with `cmake --install` into staging folders and checks
# what a user gets. Run by CTest with BUILD_DIR, SOURCE_DIR, STAGE, BINDIR,
# LIBDIR and DATADIR set.
#
# The installs name the component Unspecified (every install rule of the
# program's), so CMake writes their list to install_manifest_Unspecified.txt
# and leaves install_manifest.txt, the list of a real `make install` that
# uninstalling reads, as it was.

cmake_minimum_required(VERSION 3.25)

set(failures 0)
# expect(<what> <condition>...): counts a failure in the caller's `failures`.
function(expect what)
  if(NOT (${ARGN}))
    message(SEND_ERROR "${case_name}: expected ${what}")
    math(EXPR count "${failures} + 1")
    set(failures ${count} PARENT_SCOPE)
  endif()
endfunction()

function(under prefix dir out)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

# check_install(NAME n PREFIX p [DESTDIR d] [EXEC line])
# EXEC is the Exec= line the desktop entry must hold, exactly; without it the
# line need only name the link.
function(check_install)
  cmake_parse_arguments(arg "" "NAME;PREFIX;DESTDIR;EXEC" "" ${ARGN})
  set(case_name "${arg_NAME}")
  set(root "${arg_DESTDIR}")
  if(root)
    set(env_command ${CMAKE_COMMAND} -E env "DESTDIR=${root}")
  else()
    set(env_command ${CMAKE_COMMAND} -E env --unset=DESTDIR)
  endif()
  execute_process(
    COMMAND ${env_command} ${CMAKE_COMMAND} --install "${BUILD_DIR}"
            --prefix "${arg_PREFIX}" --component Unspecified
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "${case_name}: cmake --install failed (${rc}):\n${out}\n${err}")
    math(EXPR count "${failures} + 1")
    set(failures ${count} PARENT_SCOPE)
    return()
  endif()

  under("${arg_PREFIX}" "${BINDIR}" bindir)
  under("${arg_PREFIX}" "${LIBDIR}" libdir)
  under("${arg_PREFIX}" "${DATADIR}" datadir)
  set(program "${libdir}/tankrel/tankrel")
  set(link "${bindir}/tankrel")
  set(desktop "${datadir}/applications/tankrel.desktop")
  set(icon16 "${datadir}/icons/hicolor/16x16/apps/tankrel.png")
  set(icon32 "${datadir}/icons/hicolor/32x32/apps/tankrel.png")

  # The program itself: a real executable, in a folder of its own where its
  # log will be written.
  expect("the program at ${root}${program}"
         EXISTS "${root}${program}" AND NOT IS_SYMLINK "${root}${program}"
         AND NOT IS_DIRECTORY "${root}${program}")
  file(READ "${root}${program}" magic LIMIT 4 HEX)
  expect("an ELF executable at ${root}${program}" magic STREQUAL "7f454c46")
  execute_process(COMMAND test -x "${root}${program}" RESULT_VARIABLE not_executable)
  expect("${root}${program} to be executable" not_executable EQUAL 0)
  file(GLOB beside "${root}${libdir}/tankrel/*")
  expect("nothing but the program in ${root}${libdir}/tankrel (found ${beside})"
         beside STREQUAL "${root}${program}")

  # The command: a relative link, so that it points at the program wherever
  # the tree is staged, and resolving to it.
  expect("a symbolic link at ${root}${link}" IS_SYMLINK "${root}${link}")
  if(IS_SYMLINK "${root}${link}")
    file(READ_SYMLINK "${root}${link}" target)
    expect("a relative link target (found ${target})" NOT IS_ABSOLUTE "${target}")
    file(REAL_PATH "${root}${link}" resolved)
    file(REAL_PATH "${root}${program}" real_program)
    expect("${root}${link} to resolve to ${real_program} (found ${resolved})"
           resolved STREQUAL real_program)
  endif()

  # The desktop entry starts the link by its absolute path, without DESTDIR.
  expect("the desktop entry at ${root}${desktop}" EXISTS "${root}${desktop}")
  if(EXISTS "${root}${desktop}")
    file(STRINGS "${root}${desktop}" lines)
    set(exec_line "${arg_EXEC}")
    if(NOT exec_line)
      list(FILTER lines EXCLUDE REGEX "^Exec=.*/bin/tankrel\"?$")
    endif()
    list(FILTER lines INCLUDE REGEX "^(Exec|Icon|Type|Name)=")
    set(expected_lines "Type=Application" "Name=Tankrel" ${exec_line} "Icon=tankrel")
    expect("the lines [${expected_lines}] (found [${lines}])" lines STREQUAL expected_lines)
  endif()

  foreach(size 16 32)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E compare_files "${SOURCE_DIR}/resources/tankrel${size}.png"
              "${root}${icon${size}}"
      RESULT_VARIABLE differs)
    expect("the ${size}-pixel icon at ${root}${icon${size}}" differs EQUAL 0)
  endforeach()

  # Uninstalling removes exactly what was installed, the link included.
  file(STRINGS "${BUILD_DIR}/install_manifest_Unspecified.txt" manifest)
  list(SORT manifest)
  set(installed "${program}" "${link}" "${desktop}" "${icon16}" "${icon32}")
  list(SORT installed)
  expect("the manifest [${installed}] (found [${manifest}])" manifest STREQUAL installed)

  set(failures ${failures} PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${STAGE}")

# A prefix of plain characters; the install then repeated over itself, as a
# reinstall or an upgrade does, replacing the link.
foreach(round first again)
  check_install(NAME "per-user prefix (${round})" DESTDIR "${STAGE}/user"
                PREFIX "/home/user/.local" EXEC "Exec=/home/user/.local/bin/tankrel")
endforeach()

# Blanks and reserved characters: Exec quotes the path and escapes $ " ` as
# the desktop entry format asks (a backslash each, then each backslash
# doubled), and % as %%.
check_install(NAME "reserved characters" DESTDIR "${STAGE}/odd"
              PREFIX "/home/Jo Doe (2)/$HOME \"q\" `x` 100%"
              EXEC "Exec=\"/home/Jo Doe (2)/\\\\$HOME \\\\\"q\\\\\" \\\\`x\\\\` 100%%/bin/tankrel\"")

# No DESTDIR: the files go straight to the prefix. The Exec line is known
# exactly only where the build folder's path needs no quoting.
set(direct_exec "")
if(STAGE MATCHES "^[A-Za-z0-9_./+-]+$")
  set(direct_exec "Exec=${STAGE}/direct/bin/tankrel")
endif()
check_install(NAME "no DESTDIR" PREFIX "${STAGE}/direct" EXEC "${direct_exec}")

file(REMOVE_RECURSE "${STAGE}")
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} install check(s) failed")
endif()
