#!/bin/sh
# SPDX-License-Identifier: MIT
# The Debian package as users get it: builds it (packaging/debian/build-deb.sh,
# lintian included), installs it with apt, runs the installed program as two
# ordinary users made for the test and as root (each: Setup, close; start
# again and see the log), checks that every log is in its own user's data
# folder, private to that user, with nothing written beside /usr/bin/tankrel,
# then removes the package and checks that the program is gone and the logs
# remain. The users and the package are removed again at the end, whatever
# happened. The package is built in <work folder>/deb.
#   debpackage.sh <source folder> <work folder> <driver library>
# The driver (startupdriver.cpp) is loaded into the installed program with
# LD_PRELOAD; the program itself is not changed. Exit code 77: skipped.
set -u

src=$1
work=$2
driver=$3
skip() { echo "SKIPPED: $*"; exit 77; }

[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
for tool in dpkg-buildpackage dh lintian apt-get dpkg useradd userdel runuser; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (make deps installs the tools)"
done
if dpkg-query -W -f='${Status}' tankrel 2>/dev/null | grep -q 'install ok installed'; then
    skip "the package tankrel is already installed on this machine; the test leaves it alone"
fi
users="tankrel-test-a tankrel-test-b"
for user in $users; do
    if id "$user" >/dev/null 2>&1; then skip "the user $user already exists"; fi
done

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
installed=no
scratch=""
cleanup() {
    if [ "$installed" = yes ]; then dpkg --purge tankrel >/dev/null 2>&1; fi
    for user in $users; do
        if id "$user" >/dev/null 2>&1; then userdel "$user" >/dev/null 2>&1; fi
    done
    if [ -n "$scratch" ]; then rm -rf "$scratch"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# The users' homes, the driver and the reports: in a folder of its own under
# /tmp, which every user can reach whatever the build folder's place (a clone
# in /root is not).
scratch=$(mktemp -d /tmp/tankrel-package-test.XXXXXX) || { echo "FAILED: mktemp"; exit 1; }
chmod 755 "$scratch"
mkdir -p "$work/deb"
cp "$driver" "$scratch/driver.so"
chmod 644 "$scratch/driver.so"

# Build: a version the project names and lintian's agreement.
version=$(sed -n 's/^project(Tankrel VERSION \([0-9][0-9.]*\)[ )].*/\1/p' "$src/CMakeLists.txt")
echo "== building tankrel $version"
if ! TANKREL_CMAKE_ARGS="${TANKREL_CMAKE_ARGS:-}" "$src/packaging/debian/build-deb.sh" "$src" "$work/deb" \
        > "$scratch/build.log" 2>&1; then
    tail -n 60 "$scratch/build.log"
    echo "FAILED: the package did not build or lintian objected"
    exit 1
fi
grep -E '^(E|W|I|N): ' "$scratch/build.log"
deb=$(ls "$work/deb"/tankrel_"$version"_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "FAILED: no tankrel_${version}_*.deb in $work/deb"; exit 1; }
ls "$work/deb"/tankrel-dbgsym_"$version"_*.deb >/dev/null 2>&1 || fail "no -dbgsym package"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "Depends does not name Qt: $(dpkg-deb -f "$deb" Depends)"
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/tankrel ./usr/share/doc/tankrel/copyright ./usr/share/man/man1/tankrel.1.gz \
            ./usr/share/metainfo/ ./usr/share/applications/ ./usr/share/icons/hicolor/scalable/apps/; do
    echo "$contents" | grep -q "^$path" || fail "the package holds no $path"
done
echo "$contents" | grep -q '^\./usr/lib/tankrel' && fail "a folder of the program's own in /usr/lib"
mkdir -p "$scratch/unpacked"
dpkg-deb -x "$deb" "$scratch/unpacked"
if command -v readelf >/dev/null 2>&1; then
    readelf -S "$scratch/unpacked/usr/bin/tankrel" | grep -q '\.debug_info' && fail "the program is not stripped"
    readelf -S "$scratch/unpacked/usr/bin/tankrel" | grep -q '\.symtab' && fail "the program keeps its symbol table"
fi
rm -rf "$scratch/unpacked"

echo "== installing $deb"
installed=yes
if ! DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$deb" </dev/null \
        > "$scratch/apt.log" 2>&1; then
    cat "$scratch/apt.log"
    echo "FAILED: apt-get install"
    exit 1
fi
[ -x /usr/bin/tankrel ] || fail "no /usr/bin/tankrel after installing"

# run <user> <home> <report> [odometer] [keep-home]: the installed program
# as that user, driven by the driver; keep-home "no" leaves HOME unset so the
# passwd entry must give the home folder.
run() {
    user=$1 home=$2 report=$3 odometer=${4:-} with_home=${5:-yes}
    # The report is written by the program, so by the user.
    rm -f "$report"
    : > "$report"
    [ "$user" = root ] || chown "$user" "$report"
    set -- env -i PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen LD_PRELOAD="$scratch/driver.so" \
        TANKREL_DRIVE_REPORT="$report" TANKREL_DRIVE_ODOMETER="$odometer"
    [ "$with_home" = yes ] && set -- "$@" HOME="$home"
    if [ "$user" = root ]; then
        (cd / && timeout 60 "$@" /usr/bin/tankrel) > "$report.out" 2>&1
    else
        (cd / && timeout 60 runuser -u "$user" -- "$@" /usr/bin/tankrel) > "$report.out" 2>&1
    fi
    rc=$?
    [ "$rc" -eq 0 ] || { fail "tankrel as $user ended with $rc"; cat "$report.out"; }
}
expect_report() {
    report=$1; shift
    for line in "$@"; do
        grep -qxF "$line" "$report" 2>/dev/null || { fail "$report lacks \"$line\""; cat "$report" 2>/dev/null; }
    done
    if grep -q '^box=' "$report" 2>/dev/null; then fail "a message box opened: $(grep '^box=' "$report")"; fi
}

odometer_a=35123 odometer_b=48000
for user in $users; do
    useradd --create-home --home-dir "$scratch/$user" --shell /bin/sh "$user" ||
        { echo "FAILED: useradd $user"; exit 1; }
done
chmod 755 "$scratch/tankrel-test-a" "$scratch/tankrel-test-b"   # homes open to all
mkdir -p "$scratch/root-home"

echo "== each user: Setup, close, start again"
run tankrel-test-a "$scratch/tankrel-test-a" "$scratch/a1" "$odometer_a"
expect_report "$scratch/a1" "counter=#1" "button=Enter" "closed=yes"
run tankrel-test-b "$scratch/tankrel-test-b" "$scratch/b1" "$odometer_b"
expect_report "$scratch/b1" "counter=#1" "button=Enter" "closed=yes"
run tankrel-test-a "$scratch/tankrel-test-a" "$scratch/a2"
expect_report "$scratch/a2" "counter=#1" "button=Enter" "odometer=$odometer_a" "closed=yes"
# Without HOME the passwd entry names the same folder.
run tankrel-test-b "$scratch/tankrel-test-b" "$scratch/b2" "" no
expect_report "$scratch/b2" "counter=#1" "button=Enter" "odometer=$odometer_b" "closed=yes"
run root "$scratch/root-home" "$scratch/r1" 77
expect_report "$scratch/r1" "counter=#1" "button=Enter" "closed=yes"

echo "== where the logs are"
for user in $users root; do
    if [ "$user" = root ]; then home="$scratch/root-home"; else home="$scratch/$user"; fi
    folder="$home/.local/share/tankrel"
    [ -f "$folder/tankrel.fig" ] || { fail "no log at $folder/tankrel.fig"; continue; }
    [ "$(stat -c %U "$folder/tankrel.fig")" = "$user" ] || fail "$folder/tankrel.fig is not $user's"
    [ "$(stat -c %a "$folder")" = 700 ] || fail "$folder is $(stat -c %a "$folder"), not 700"
done
if runuser -u tankrel-test-b -- cat "$scratch/tankrel-test-a/.local/share/tankrel/tankrel.fig" >/dev/null 2>&1; then
    fail "user b can read user a's log"
fi
if runuser -u tankrel-test-a -- ls "$scratch/tankrel-test-b/.local/share/tankrel" >/dev/null 2>&1; then
    fail "user a can list user b's log folder"
fi
beside=$(ls -d /usr/bin/tankrel* 2>/dev/null | tr '\n' ' ')
[ "$beside" = "/usr/bin/tankrel " ] || fail "beside /usr/bin/tankrel: $beside"
[ ! -e /usr/lib/tankrel ] || fail "/usr/lib/tankrel exists"

echo "== removing the package"
if ! DEBIAN_FRONTEND=noninteractive apt-get remove -y tankrel </dev/null > "$scratch/apt.log" 2>&1; then
    cat "$scratch/apt.log"
    fail "apt-get remove"
fi
[ ! -e /usr/bin/tankrel ] || fail "/usr/bin/tankrel is still there after removing the package"
! command -v tankrel >/dev/null 2>&1 || fail "tankrel is still on PATH"
for user in $users; do
    [ -f "$scratch/$user/.local/share/tankrel/tankrel.fig" ] || fail "$user's log went with the package"
done
dpkg --purge tankrel >/dev/null 2>&1
installed=no

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
