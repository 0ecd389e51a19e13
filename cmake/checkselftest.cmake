# SPDX-License-Identifier: MIT
# Shows that the SPDX, format and layer checks fail where they should and pass
# where they should, on small trees made here. Run as
#   cmake -DWORK=<scratch folder> -DCLANG_FORMAT=<clang-format 14> -P checkselftest.cmake

cmake_minimum_required(VERSION 3.25)
set(here "${CMAKE_CURRENT_LIST_DIR}")
set(failures 0)

# run(<name> <script> <PASS|FAIL> <regex>): runs the check on ${WORK}/tree.
function(run name script outcome regex)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DROOT=${WORK}/tree" "-DCLANG_FORMAT=${CLANG_FORMAT}"
            -P "${here}/${script}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\n]+" " " said "${out}${err}")
  if(outcome STREQUAL "PASS")
    set(ok FALSE)
    if(rc EQUAL 0)
      set(ok TRUE)
    endif()
  else()
    set(ok FALSE)
    if(NOT rc EQUAL 0)
      set(ok TRUE)
    endif()
  endif()
  if(ok AND NOT said MATCHES "${regex}")
    set(ok FALSE)
  endif()
  if(ok)
    message(STATUS "${name}: ${outcome} as expected")
  else()
    message(SEND_ERROR "${name}: expected ${outcome} matching \"${regex}\", got (${rc}):\n${out}${err}")
    math(EXPR n "${failures} + 1")
    set(failures ${n} PARENT_SCOPE)
  endif()
endfunction()

function(tree)
  file(REMOVE_RECURSE "${WORK}/tree")
  foreach(dir engine storage platform display ui win32 app)
    file(MAKE_DIRECTORY "${WORK}/tree/${dir}")
  endforeach()
endfunction()

# --- SPDX ---
tree()
file(WRITE "${WORK}/tree/engine/a.cpp" "// SPDX-License-Identifier: MIT\nint a;\n")
file(WRITE "${WORK}/tree/CMakeLists.txt" "# SPDX-License-Identifier: MIT\n")
file(WRITE "${WORK}/tree/.ci/run" "#!/bin/sh\n# SPDX-License-Identifier: MIT\n")
file(WRITE "${WORK}/tree/README.md" "text\n")
run("spdx: every file carries the line" checkspdx.cmake PASS "3 source and build files")
file(WRITE "${WORK}/tree/engine/b.h" "// SPDX-License-Identifier: GPL-2.0\nint b;\n")
file(WRITE "${WORK}/tree/Makefile" "all:\n\ttrue\n\n# one\n# two\n# three\n# SPDX-License-Identifier: MIT\n")
run("spdx: a header with another licence, a Makefile with the line too late"
    checkspdx.cmake FAIL "2 file\\(s\\) without .* Makefile engine/b.h")
file(REMOVE "${WORK}/tree/engine/b.h" "${WORK}/tree/Makefile")
file(WRITE "${WORK}/tree/tool.rb" "# SPDX-License-Identifier: MIT\n")
run("spdx: a file of an unknown kind" checkspdx.cmake FAIL "does not know.* tool.rb")

# --- format ---
tree()
file(WRITE "${WORK}/tree/.clang-format" "BasedOnStyle: Google\nIndentWidth: 4\n")
file(WRITE "${WORK}/tree/engine/good.cpp" "int main() { return 0; }\n")
run("format: a formatted file" checkformat.cmake PASS "1 C\\+\\+ files")
file(WRITE "${WORK}/tree/ui/bad.h" "int  f( ){return 0;}\n")
run("format: an unformatted header" checkformat.cmake FAIL "1 of 2 C\\+\\+ file\\(s\\) .* ui/bad.h")

# --- layers ---
tree()
file(WRITE "${WORK}/tree/engine/ok.h" "#include <vector>\n#include <cmath>\n#include \"engine/x.h\"\n")
file(WRITE "${WORK}/tree/storage/ok.h"
     "#include <unistd.h>\n#include \"engine/logstate.h\"\n#include \"storage/y.h\"\n")
file(WRITE "${WORK}/tree/platform/ok.h" "#include <QString>\n#include \"platform/clock.h\"\n")
file(WRITE "${WORK}/tree/ui/ok.cpp"
     "#include <QWidget>\n#include \"storage/figfile.h\"\n#include \"platform/clock.h\"\n#include \"ok.moc\"\n")
file(WRITE "${WORK}/tree/app/ok.cpp" "#include \"ui/tankrelu.h\"\n")
file(WRITE "${WORK}/tree/display/ok.h" "#include <string>\n#include \"engine/logstate.h\"\n")
file(APPEND "${WORK}/tree/ui/ok.cpp" "#include \"display/numbertext.h\"\n")
file(WRITE "${WORK}/tree/win32/ok.cpp"
     "#include <windows.h>\n#include \"display/numbertext.h\"\n#include \"platform/clock.h\"\n")
file(WRITE "${WORK}/tree/tests/engine/ok_test.cpp"
     "#include <gtest/gtest.h>\n#include \"engine/x.h\"\n#include \"tests/support/names.h\"\n")
file(WRITE "${WORK}/tree/tests/support/names.h" "#include <string>\n#include \"engine/x.h\"\n")
file(WRITE "${WORK}/tree/tests/integration/ok_test.cpp"
     "#include <gtest/gtest.h>\n#include \"storage/y.h\"\n#include \"tests/integration/fake.h\"\n")
file(WRITE "${WORK}/tree/tests/ui/ok_test.cpp" "#include <QTest>\n#include \"ui/tankrelu.h\"\n")
file(WRITE "${WORK}/tree/tests/install/check.cmake" "# no C++ here: no rule needed\n")
file(WRITE "${WORK}/tree/tests/install/driver.cpp" "#include <QApplication>\n")
file(WRITE "${WORK}/tree/bench/ok.cpp"
     "#include <benchmark/benchmark.h>\n#include \"app/tankrelprogram.h\"\n#include \"bench/s.h\"\n")
run("layers: includes that point down, in the layers, tests/ and bench/" checklayers.cmake PASS
    "13 files")
foreach(case
    "engine|#include \"storage/figfile.h\"|engine/ may not include \"storage/figfile.h\""
    "engine|#include <QString>|standard library only, not <QString>"
    "engine|#include <unistd.h>|standard library only, not <unistd.h>"
    "engine|#include <gtest/gtest.h>|standard library only"
    "storage|#include <QFile>|without Qt, not <QFile>"
    "storage|#include \"ui/tankrelu.h\"|storage/ may not include \"ui/tankrelu.h\""
    "storage|#include \"app/tankrelprogram.h\"|storage/ may not include"
    "platform|#include \"ui/tankrelu.h\"|platform/ may not include"
    "platform|#include \"app/tankrelprogram.h\"|platform/ may not include"
    "ui|#include \"app/tankrelprogram.h\"|ui/ may not include"
    "display|#include \"ui/tankrelu.h\"|display/ may not include"
    "display|#include \"storage/figfile.h\"|display/ may not include"
    "platform|#include \"display/numbertext.h\"|platform/ may not include"
    "win32|#include \"ui/tankrelu.h\"|win32/ may not include"
    "win32|#include <QWidget>|without Qt, not <QWidget>"
    "ui|#include \"win32/tankrelu.h\"|ui/ may not include"
    "engine|#include \"../storage/figfile.h\"|climbs out"
    "engine|  #  include \"storage/figfile.h\"|engine/ may not include"
    "engine|#include \"tests/support/testnames.h\"|engine/ may not include"
    "platform|#include \"engine/logstate.h\"|platform/ may not include \"engine/logstate.h\""
    "display|#include <QString>|display/ builds without Qt"
    "display|#include \"ui/tankrelu.h\"|display/ may not include"
    "ui|#include \"tests/ui/uitestfixture.h\"|ui/ may not include"
    "app|#include \"bench/benchsupport.h\"|app/ may not include"
    "tests/engine|#include \"storage/figfile.h\"|tests/engine/ may not include"
    "tests/engine|#include <QString>|standard library only, not <QString>"
    "tests/engine|#include \"tests/storage/storagetestutil.h\"|tests/engine/ may not include"
    "tests/storage|#include <QFile>|tests/storage/ builds without Qt"
    "tests/storage|#include \"ui/tankrelu.h\"|tests/storage/ may not include"
    "tests/support|#include \"storage/figfile.h\"|tests/support/ may not include"
    "tests/integration|#include <QWidget>|tests/integration/ builds without Qt"
    "tests/integration|#include \"app/tankrelprogram.h\"|tests/integration/ may not include"
    "tests/platform|#include \"engine/logstate.h\"|tests/platform/ may not include"
    "tests/install|#include \"ui/tankrelu.h\"|tests/install/ may not include"
    "tests/newfolder|#include <vector>|tests/newfolder/: no rule"
    "bench|#include \"tests/ui/uitestfixture.h\"|bench/ may not include")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 layer)
  list(GET parts 1 line)
  list(GET parts 2 expected)
  file(WRITE "${WORK}/tree/${layer}/bad.h" "${line}\n")
  run("layers: ${layer}/ with ${line}" checklayers.cmake FAIL "${expected}")
  file(REMOVE "${WORK}/tree/${layer}/bad.h")
endforeach()
file(REMOVE_RECURSE "${WORK}/tree/tests/newfolder")
file(WRITE "${WORK}/tree/tests/loose_test.cpp" "int x;\n")
run("layers: a test outside every folder" checklayers.cmake FAIL "tests/loose_test.cpp: a test belongs")
file(REMOVE "${WORK}/tree/tests/loose_test.cpp")
file(REMOVE_RECURSE "${WORK}/tree/display")
run("layers: display/ is checked only where it exists" checklayers.cmake PASS "12 files")
file(REMOVE_RECURSE "${WORK}/tree/storage")
run("layers: a required layer missing" checklayers.cmake FAIL "no folder .*/storage")

file(REMOVE_RECURSE "${WORK}")
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} check(s) did not behave as expected")
endif()
