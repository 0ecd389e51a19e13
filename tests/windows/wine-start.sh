#!/bin/bash
# SPDX-License-Identifier: MIT
# Starts one Windows test program under Wine for CTest (the build's
# CMAKE_CROSSCOMPILING_EMULATOR), and starts it again when Wine itself failed
# to start it.
#
#   wine-start.sh WINE64 PROGRAM [arguments...]
#
# Rarely (once in a whole Windows test run of some six hundred starts), wine64
# ends within a few hundredths of a second with a failure status before the
# program has written anything: the program never ran. Every test program
# writes a line before its first test (GoogleTest's banner), so a failure
# with nothing on standard output is taken for such a start and tried again,
# up to three starts in all; a failure after the program wrote anything is
# the program's own and is passed on at once. Each start tried again is
# written, with what Wine printed, to wine-restarts.log in the Wine prefix's
# folder, which run-under-wine.sh shows at the end of the run. Wine's own
# messages of a failed start stay in the output too.
set -u -o pipefail
wine64=$1
shift
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
log=${WINEPREFIX:+$(dirname "$WINEPREFIX")/wine-restarts.log}

attempt=1
while :; do
  # Output goes through as it comes (a test that runs over its time still
  # shows what it wrote); copies tell whether the program wrote anything.
  "$wine64" "$@" 2> >(tee "$err" >&2) | tee "$out"
  status=${PIPESTATUS[0]}
  wait
  if [ "$status" -eq 0 ] || [ -s "$out" ] || [ "$attempt" -ge 3 ]; then
    exit "$status"
  fi
  if [ -n "$log" ]; then
    {
      echo "$(date '+%F %T') $* : wine64 ended with status $status before the program wrote" \
        "anything (start $attempt of 3); started again. Wine printed:"
      sed 's/^/    /' "$err"
    } >>"$log"
  fi
  attempt=$((attempt + 1))
done
