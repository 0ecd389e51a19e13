# SPDX-License-Identifier: MIT
# project_files(<root> <out>): the project's files under <root>, relative to it.
# In a git checkout: the tracked files and the new ones git does not ignore, so
# a file not yet added is checked too; elsewhere (an unpacked archive, a test
# fixture): every file, less the build folders (build, build-*) and .git.
function(project_files root out)
  set(files "")
  if(EXISTS "${root}/.git")
    find_program(TANKREL_GIT git)
    if(NOT TANKREL_GIT)
      message(FATAL_ERROR "${root} is a git checkout, but git is not installed")
    endif()
    execute_process(
      COMMAND "${TANKREL_GIT}" -c core.quotePath=false ls-files --cached --others
              --exclude-standard --deduplicate
      WORKING_DIRECTORY "${root}"
      RESULT_VARIABLE rc OUTPUT_VARIABLE listing ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "git ls-files in ${root} failed (${rc}): ${err}")
    endif()
    string(REGEX REPLACE "\n$" "" listing "${listing}")
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" files "${listing}")
    # A file deleted but not yet committed is listed, and is not there to check.
    set(present "")
    foreach(f IN LISTS files)
      if(EXISTS "${root}/${f}")
        list(APPEND present "${f}")
      endif()
    endforeach()
    set(files "${present}")
  else()
    file(GLOB_RECURSE all LIST_DIRECTORIES false RELATIVE "${root}" "${root}/*")
    foreach(f IN LISTS all)
      if(NOT f MATCHES "^(build|build-[^/]*|\\.git)/")
        list(APPEND files "${f}")
      endif()
    endforeach()
  endif()
  set(${out} "${files}" PARENT_SCOPE)
endfunction()
