#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs Tankrel with its installer silently under Wine, checks what it
# put where, starts the installed program and closes it (its close writes the
# log beside it), uninstalls silently and checks that the program is gone and
# the log with its kept copies is not. Needs a display (run-under-wine.sh).
#
#   installer-test.sh WINE64 WINESERVER WINEPREFIX INSTALLER VERSION
set -eu
wine64=$1
wineserver=$2
WINEPREFIX=$3
installer=$4
version=$5
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tankrel'
# A value of the uninstall entry, or "" when there is none.
reg_value() {
  "$wine64" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
# A Windows folder of this user (e.g. %LOCALAPPDATA%) as a path of this system.
unix_folder() {
  windows=$("$wine64" cmd /c echo "%$1%" | tr -d '\r')
  "$wine64" winepath -u "$windows" | tr -d '\r'
}
# Waits until a file is gone (the uninstaller finishes after it returns: it
# runs from a copy of itself in the temporary folder). 120 seconds at most.
wait_gone() {
  i=0
  while [ -e "$1" ]; do
    i=$((i + 1))
    [ "$i" -le 240 ] || fail "$1 is still there two minutes after uninstalling"
    sleep 0.5
  done
}

# A prefix of the test's own would cost a wineboot; the build's one is used,
# and anything a run before this one left is removed first.
"$wine64" reg delete "$key" /f >/dev/null 2>&1 || true
appdata=$(unix_folder LOCALAPPDATA)
programs=$(unix_folder APPDATA)/Microsoft/Windows/Start\ Menu/Programs
dir="$appdata/Programs/Tankrel"
rm -rf "$dir" "$programs/Tankrel.lnk"

"$wine64" "$installer" /S || fail "the silent install ended with status $?"

for f in Tankrel.exe LICENSE.txt Read-me.txt Uninstall.exe; do
  [ -f "$dir/$f" ] || fail "$dir/$f was not installed"
done
cmp -s "$dir/Tankrel.exe" "$(dirname "$installer")/shipped/Tankrel.exe" ||
  fail "the installed Tankrel.exe is not the one built for downloading"
[ -f "$programs/Tankrel.lnk" ] || fail "no Start-menu entry $programs/Tankrel.lnk"
[ "$(reg_value DisplayName)" = "Tankrel" ] || fail "DisplayName is '$(reg_value DisplayName)'"
[ "$(reg_value DisplayVersion)" = "$version" ] ||
  fail "DisplayVersion is '$(reg_value DisplayVersion)', not $version"
location=$(reg_value InstallLocation)
[ "$("$wine64" winepath -u "$location" | tr -d '\r')" = "$dir" ] ||
  fail "InstallLocation $location is not $dir"
uninstall=$(reg_value QuietUninstallString)
case "$uninstall" in
  *'\Uninstall.exe" /S') ;;
  *) fail "QuietUninstallString is '$uninstall'" ;;
esac

# The installed program starts, and closes when Windows asks it to (as at
# log-off): its close writes the log beside it, 28 lines.
"$wine64" "$dir/Tankrel.exe" &
program=$!
i=0
while kill -0 "$program" 2>/dev/null; do
  i=$((i + 1))
  if [ "$i" -gt 120 ]; then
    "$wine64" taskkill /F /IM Tankrel.exe >/dev/null 2>&1 || true
    fail "the installed Tankrel.exe did not close within a minute of being asked"
  fi
  sleep 0.5
  # Asks its windows to close (WM_CLOSE); before the window is there, nothing.
  "$wine64" taskkill /IM Tankrel.exe >/dev/null 2>&1 || true
done
wait "$program" || fail "the installed Tankrel.exe ended with status $?"
[ -f "$dir/Tankrel.fig" ] || fail "closing the installed program wrote no log beside it"
lines=$(tr -cd '\n' <"$dir/Tankrel.fig" | wc -c)
[ "$lines" -eq 28 ] || fail "the log the installed program wrote has $lines lines, not 28"
log=$(cat "$dir/Tankrel.fig")

# A kept copy beside it, as the program would leave one.
printf 'damaged\r\n' >"$dir/Tankrel.fig.damaged"

"$wine64" "$dir/Uninstall.exe" /S || fail "the silent uninstall ended with status $?"
wait_gone "$dir/Uninstall.exe"
for f in Tankrel.exe LICENSE.txt Read-me.txt; do
  [ ! -e "$dir/$f" ] || fail "$dir/$f is still there after uninstalling"
done
[ ! -e "$programs/Tankrel.lnk" ] || fail "the Start-menu entry is still there"
[ -z "$(reg_value DisplayName)" ] || fail "the uninstall entry is still listed"
[ "$(cat "$dir/Tankrel.fig")" = "$log" ] || fail "the log did not stay as it was"
[ -f "$dir/Tankrel.fig.damaged" ] || fail "the kept copy of a damaged log went"

rm -rf "$dir"
echo "installed, listed, started and closed, uninstalled; the log stayed"
