#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the Debian packages of the program with dpkg-buildpackage (debhelper
# and its CMake support, debian/ of the source) outside the source tree:
#   build-deb.sh <source folder> <output folder>
# The source's files (those git knows, committed or not, when it is a git
# work tree) are copied to <output>/tankrel-<version>, debian/changelog is
# written there from the one version of the project (project() in
# CMakeLists.txt) and its release date (TANKREL_RELEASE_DATE), the binary
# packages are built and checked with lintian, and the copy is removed. Left
# in <output>: tankrel_<version>_<arch>.deb, the -dbgsym package, .buildinfo
# and .changes. The changelog's date is the release date, so the packages do
# not depend on when they are built (dpkg-buildpackage sets SOURCE_DATE_EPOCH
# from it).
# LINTIAN=no leaves out the lintian check; TANKREL_CMAKE_ARGS is passed on to
# CMake (e.g. -DCMAKE_CXX_COMPILER_LAUNCHER=ccache); JOBS (default 2) is the
# number of compiler jobs.
set -eu

if [ $# -ne 2 ]; then
    echo "usage: $0 <source folder> <output folder>" >&2
    exit 2
fi
src=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
case "$out/" in
    "$src/debian/"*) echo "build-deb.sh: the output folder must not be inside debian/" >&2; exit 2 ;;
esac

version=$(sed -n 's/^project(Tankrel VERSION \([0-9][0-9.]*\)[ )].*/\1/p' "$src/CMakeLists.txt")
release_date=$(sed -n 's/^set(TANKREL_RELEASE_DATE \([0-9-]*\))$/\1/p' "$src/CMakeLists.txt")
maintainer=$(sed -n 's/^Maintainer: //p' "$src/debian/control")
if [ -z "$version" ] || [ -z "$release_date" ] || [ -z "$maintainer" ]; then
    echo "build-deb.sh: no version, release date or maintainer found in $src" >&2
    exit 1
fi
changelog_date=$(LC_ALL=C date -u -d "$release_date 00:00:00" -R)

tree="$out/tankrel-$version"
rm -rf "$tree"
mkdir -p "$tree"
trap 'rm -rf "$tree"' EXIT
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$src" && git ls-files -z --cached --others --exclude-standard) |
        (cd "$src" && xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
        (cd "$src" && tar --null -T - -cf -) | tar -C "$tree" -xf -
else
    (cd "$src" && tar --exclude='./build' --exclude='./build-*' --exclude='./.git' -cf - .) |
        tar -C "$tree" -xf -
fi

cat > "$tree/debian/changelog" <<CHANGELOG
tankrel ($version) unstable; urgency=medium

  * Release $version.

 -- $maintainer  $changelog_date
CHANGELOG

rm -f "$out"/tankrel_"$version"_*.deb "$out"/tankrel-dbgsym_"$version"_*.deb \
      "$out"/tankrel_"$version"_*.buildinfo "$out"/tankrel_"$version"_*.changes
(cd "$tree" && TANKREL_CMAKE_ARGS="${TANKREL_CMAKE_ARGS:-}" dpkg-buildpackage -b -us -uc -J"${JOBS:-2}")

changes=$(ls "$out"/tankrel_"$version"_*.changes)
if [ "${LINTIAN:-yes}" != no ]; then
    # Errors and warnings fail; informational tags are printed.
    lintian --fail-on error,warning --info --display-info "$changes"
fi
echo "Packages in $out:"
ls -1 "$out"/*.deb
