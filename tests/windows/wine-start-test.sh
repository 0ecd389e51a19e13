#!/bin/sh
# SPDX-License-Identifier: MIT
# wine-start.sh with a stand-in for wine64: a start that Wine failed (a
# failure with nothing written) is tried again, at most three starts in all;
# a failure after the program wrote anything is passed on at once; the
# program's output, error output and status come through unchanged.
#
#   wine-start-test.sh WINE_START SCRATCH_FOLDER
set -eu
wine_start=$1
work=$2
rm -rf "$work"
mkdir -p "$work/prefix"
WINEPREFIX="$work/prefix"
export WINEPREFIX
log="$work/wine-restarts.log"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# A stand-in for wine64 that plays the given outcomes, one per start:
# "silent:N" ends with status N having written nothing (and a note on
# standard error), "wrote:N" writes a line and ends with status N.
stand_in() {
  printf '%s\n' "$@" >"$work/plan"
  : >"$work/starts"
  cat >"$work/wine64" <<'STAND_IN'
#!/bin/sh
work=$(dirname "$0")
echo "$*" >>"$work/starts"
n=$(wc -l <"$work/starts")
outcome=$(sed -n "${n}p" "$work/plan")
case "$outcome" in
  silent:*) echo "wine: could not start (stand-in)" >&2; exit "${outcome#silent:}" ;;
  wrote:*) echo "[==========] Running 1 test from $1"; echo "to stderr" >&2; exit "${outcome#wrote:}" ;;
esac
STAND_IN
  chmod +x "$work/wine64"
  rm -f "$log"
}
# run EXPECTED_STATUS EXPECTED_STARTS EXPECTED_RESTARTS_LOGGED
run() {
  status=0
  "$wine_start" "$work/wine64" prog.exe --gtest_filter=X >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq "$1" ] || fail "$plan: status $status, not $1"
  starts=$(wc -l <"$work/starts")
  [ "$starts" -eq "$2" ] || fail "$plan: $starts starts, not $2"
  grep -qx "prog.exe --gtest_filter=X" "$work/starts" || fail "$plan: arguments not passed on"
  logged=0
  [ ! -f "$log" ] || logged=$(grep -c "started again" "$log")
  [ "$logged" -eq "$3" ] || fail "$plan: $logged restarts logged, not $3"
}

plan="passes at once"
stand_in wrote:0
run 0 1 0
grep -q "Running 1 test" "$work/out" || fail "$plan: the program's output is missing"
grep -qx "to stderr" "$work/err" || fail "$plan: the program's error output is missing"

plan="fails after writing"
stand_in wrote:1 wrote:0
run 1 1 0

plan="Wine fails twice, then the program passes"
stand_in silent:5 silent:1 wrote:0
run 0 3 2
grep -q "status 5" "$log" || fail "$plan: the status Wine ended with is not logged"
grep -q "could not start (stand-in)" "$log" || fail "$plan: what Wine printed is not logged"

plan="Wine fails every time"
stand_in silent:5 silent:5 silent:7 wrote:0
run 7 3 2
grep -q "could not start (stand-in)" "$work/err" || fail "$plan: Wine's last message is not shown"

plan="the program fails after Wine failed once"
stand_in silent:5 wrote:1
run 1 2 1

rm -rf "$work"
echo "wine-start.sh starts again only what Wine failed to start"
