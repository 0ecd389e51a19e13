#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the tests of a Windows build folder under Wine: the whole of ctest on
# a virtual X display (the Win32 window tests need one; the others do not
# mind it), with one Wine server kept running for the whole run so that each
# test program starts in well under a second instead of several.
#
#   tests/windows/run-under-wine.sh BUILD_DIR [ctest arguments...]
#
# Called by `make test-windows`; runs itself again under xvfb-run when no
# display is set.
set -eu
build_dir=$(cd "$1" && pwd)
shift
if [ -z "${DISPLAY:-}" ] && [ -z "${TANKREL_UNDER_XVFB:-}" ]; then
  TANKREL_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build_dir" "$@"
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
(cd "$build_dir" && ctest --output-on-failure "$@") || status=$?
"$wineserver" -k || true
exit "$status"
