# SPDX-License-Identifier: MIT
# Installs the build with `cmake --install` into staging folders and checks
# what a user gets. Run by CTest with BUILD_DIR, SOURCE_DIR, STAGE, BINDIR,
# LIBDIR, DATADIR, APP_ID, VERSION, LOG_PLACE, APPSTREAMCLI and
# DESKTOP_FILE_VALIDATE set. LOG_PLACE is the build's TANKREL_LOG_PLACE: with
# beside-program the program has a folder of its own and a link in bin, with
# user-data it is in bin itself.
# The metainfo and the desktop entry are checked by the validators a software
# centre and a distribution use; any remark of theirs, however small, fails.
#
# The installs name the component Unspecified (every install rule of the
# program's), so CMake writes their list to install_manifest_Unspecified.txt
# and leaves install_manifest.txt, the list of a real `make install` that
# uninstalling reads, as it was.

cmake_minimum_required(VERSION 3.25)

foreach(tool APPSTREAMCLI DESKTOP_FILE_VALIDATE)
  if(NOT ${tool} OR NOT EXISTS "${${tool}}")
    message(FATAL_ERROR "${tool} not found: install the Debian packages appstream and "
                        "desktop-file-utils (`make deps` does) and configure again")
  endif()
endforeach()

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

# check_install(NAME n PREFIX p [DESTDIR d] [EXEC line] [TREE])
# EXEC is the Exec= line the desktop entry must hold, exactly; without it the
# line need only name the link. TREE: the staged tree is also checked whole,
# as a distribution does (the metainfo's desktop entry and icon found).
function(check_install)
  cmake_parse_arguments(arg "TREE" "NAME;PREFIX;DESTDIR;EXEC" "" ${ARGN})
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
  set(link "${bindir}/tankrel")
  if(LOG_PLACE STREQUAL "user-data")
    set(program "${link}")
  else()
    set(program "${libdir}/tankrel/tankrel")
  endif()
  set(desktop "${datadir}/applications/${APP_ID}.desktop")
  set(metainfo "${datadir}/metainfo/${APP_ID}.metainfo.xml")
  set(licence "${datadir}/licenses/tankrel/LICENSE")
  set(icon_sizes 16 24 32 48 64 128 256)
  set(icons "")
  foreach(size IN LISTS icon_sizes)
    set(icon${size} "${datadir}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
    list(APPEND icons "${icon${size}}")
  endforeach()
  set(scalable_icon "${datadir}/icons/hicolor/scalable/apps/${APP_ID}.svg")

  # The program itself: a real executable, in a folder of its own where its
  # log will be written.
  expect("the program at ${root}${program}"
         EXISTS "${root}${program}" AND NOT IS_SYMLINK "${root}${program}"
         AND NOT IS_DIRECTORY "${root}${program}")
  file(READ "${root}${program}" magic LIMIT 4 HEX)
  expect("an ELF executable at ${root}${program}" magic STREQUAL "7f454c46")
  execute_process(COMMAND test -x "${root}${program}" RESULT_VARIABLE not_executable)
  expect("${root}${program} to be executable" not_executable EQUAL 0)
  if(LOG_PLACE STREQUAL "user-data")
    expect("no folder ${root}${libdir}/tankrel" NOT EXISTS "${root}${libdir}/tankrel")
  else()
    file(GLOB beside "${root}${libdir}/tankrel/*")
    expect("nothing but the program in ${root}${libdir}/tankrel (found ${beside})"
           beside STREQUAL "${root}${program}")
  endif()

  # The command: a relative link, so that it points at the program wherever
  # the tree is staged, and resolving to it.
  if(NOT LOG_PLACE STREQUAL "user-data")
    expect("a symbolic link at ${root}${link}" IS_SYMLINK "${root}${link}")
  endif()
  if(NOT LOG_PLACE STREQUAL "user-data" AND IS_SYMLINK "${root}${link}")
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
    set(expected_lines "Type=Application" "Name=Tankrel" ${exec_line} "Icon=${APP_ID}")
    expect("the lines [${expected_lines}] (found [${lines}])" lines STREQUAL expected_lines)
    execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${root}${desktop}"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(remarks "${out}${err}")
    expect("desktop-file-validate to accept ${root}${desktop} without a remark (${rc}): ${remarks}"
           rc EQUAL 0 AND remarks MATCHES "^$")
  endif()

  # The metainfo: valid for AppStream, naming the id, the desktop entry and
  # the project's version.
  expect("the metainfo at ${root}${metainfo}" EXISTS "${root}${metainfo}")
  if(EXISTS "${root}${metainfo}")
    execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net --pedantic --no-color
                            "${root}${metainfo}"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(remarks "${out}${err}")
    expect("appstreamcli validate --pedantic to accept ${root}${metainfo} without a remark (${rc}): ${remarks}"
           rc EQUAL 0 AND NOT remarks MATCHES "(^|\n)[EWIP]: ")
    if(arg_TREE)
      execute_process(COMMAND "${APPSTREAMCLI}" validate-tree --no-net --pedantic --no-color
                              "${root}"
                      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
      set(remarks "${out}${err}")
      expect("appstreamcli validate-tree --pedantic to accept ${root} without a remark (${rc}): ${remarks}"
             rc EQUAL 0 AND NOT remarks MATCHES "(^|\n) *[EWIP]: ")
    endif()
    file(READ "${root}${metainfo}" text)
    foreach(element "<id>${APP_ID}</id>"
                    "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>"
                    "<release version=\"${VERSION}\"")
      string(FIND "${text}" "${element}" at)
      expect("${element} in the metainfo" at GREATER -1)
    endforeach()
  endif()

  # The icons: drawn by hand at 16 and 32 pixels, rendered from the SVG above.
  foreach(size IN LISTS icon_sizes)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E compare_files "${SOURCE_DIR}/resources/tankrel${size}.png"
              "${root}${icon${size}}"
      RESULT_VARIABLE differs)
    expect("the ${size}-pixel icon at ${root}${icon${size}}" differs EQUAL 0)
  endforeach()
  foreach(pair "tankrel.svg|${scalable_icon}" "../LICENSE|${licence}")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 installed)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E compare_files "${SOURCE_DIR}/resources/${source}"
              "${root}${installed}"
      RESULT_VARIABLE differs)
    expect("${source} at ${root}${installed}" differs EQUAL 0)
  endforeach()

  # Uninstalling removes exactly what was installed, the link included.
  file(STRINGS "${BUILD_DIR}/install_manifest_Unspecified.txt" manifest)
  list(SORT manifest)
  set(installed "${program}" "${link}" "${desktop}" "${metainfo}" "${licence}" ${icons}
      "${scalable_icon}")
  list(REMOVE_DUPLICATES installed)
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

# A distribution's package: /usr, staged, and validated as a whole tree.
check_install(NAME "system prefix" DESTDIR "${STAGE}/system" PREFIX "/usr"
              EXEC "Exec=/usr/bin/tankrel" TREE)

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
