#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the tests of a Windows build folder under Wine: the whole of ctest on
# a virtual X display (the Win32 window tests need one; the others do not
# mind it), with one Wine server kept running for the whole run so that each
# test program starts in well under a second instead of several.
#
#   tests/windows/run-under-wine.sh BUILD_DIR [ctest arguments...]
#   tests/windows/run-under-wine.sh --exec BUILD_DIR PROGRAM [arguments...]
#
# The second form runs one Windows program instead of CTest; its arguments
# that name existing files are handed over as Windows paths.
# Called by `make test-windows`; runs itself again under xvfb-run, so that
# no window shows on the user's own display.
set -eu
mode=ctest
if [ "$1" = --exec ]; then
  mode=exec
  shift
fi
build_dir=$(cd "$1" && pwd)
shift
if [ -z "${TANKREL_UNDER_XVFB:-}" ]; then
  if [ "$mode" = exec ]; then set -- --exec "$build_dir" "$@"; else set -- "$build_dir" "$@"; fi
  TANKREL_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
WINEPREFIX="$build_dir/wineprefix"
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
[ -x "$wine64" ] || wine64=wine64
[ -x "$wineserver" ] || wineserver=wineserver
# The prefix is made while building; this starts its server and the
# session's own processes once, before CTest asks the first test program
# for its tests (which it allows a few seconds only).
"$wineserver" -p
"$wine64" cmd /c ver >/dev/null
status=0
restarts="$build_dir/wine-restarts.log"
rm -f "$restarts"
if [ "$mode" = exec ]; then
  program=$1
  shift
  for argument in "$@"; do
    shift
    if [ -e "$argument" ]; then
      argument=$("$wine64" winepath -w "$argument" | tr -d '\r')
    fi
    set -- "$@" "$argument"
  done
  "$wine64" "$program" "$@" || status=$?
else
  failed="$build_dir/Testing/Temporary/LastTestsFailed.log"
  rm -f "$failed"
  (cd "$build_dir" && ctest --output-on-failure "$@") || status=$?
  # The window tests drive Win32 dialogs through Wine and a virtual X
  # server, and very rarely one sees its dialog end before it was shown.
  # Where one to three window tests and nothing else failed, those are run
  # once more; a fault of the program fails again, and the run with it.
  if [ "$status" -ne 0 ] && [ -s "$failed" ] && ! grep -qv '^[0-9]*:win32\.' "$failed" &&
    [ "$(wc -l <"$failed")" -le 3 ]; then
    echo "Only window tests failed; they run once more:"
    sed 's/^[0-9]*:/  /' "$failed"
    status=0
    (cd "$build_dir" && ctest --output-on-failure --rerun-failed) || status=$?
  fi
fi
"$wineserver" -k || true
# Test programs that Wine failed to start and wine-start.sh started again.
if [ -s "$restarts" ]; then
  echo "Wine failed to start these test programs at first; they were started again:"
  cat "$restarts"
fi
exit "$status"
