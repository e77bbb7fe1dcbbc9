#!/usr/bin/env bash
# The Debian packages end to end, on this machine (as root: they are
# installed into it): dpkg-buildpackage -us -uc -b on a copy of the source
# tree, lintian at its default level, dpkg -i of pairscore, libpairscore-dev
# and python3-pairscore, then the installed programs, manual pages, module and
# CMake package used as a user would (DATADIR unset, from elsewhere), and last
# dpkg -r, which must leave none of their files behind.
#   usage: package_test.sh SOURCE_DIR BUILT_PAIRSCORE [JOBS]
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../cli/lib.sh"
source_dir=$(readlink -f "$1")
built=$(readlink -f "$2")
jobs=${3:-2}
packages=(python3-pairscore libpairscore-dev pairscore)
if [[ $(id -u) != 0 ]] || ! command -v dpkg-buildpackage >/dev/null || ! command -v lintian >/dev/null; then
  echo "skipped: needs root, dpkg-buildpackage (debhelper) and lintian"
  exit 77
fi
if ! ls "$(dirname "$2")"/python/pairscore*.so >/dev/null 2>&1; then
  echo "skipped: the build beside $2 has no Python module (see the configure lines), which python3-pairscore needs"
  exit 77
fi
for package in "${packages[@]}"; do
  if dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -qx installed; then
    echo "skipped: $package is installed on this machine already; not replacing it"
    exit 77
  fi
done

version=$(sed -n 's/^project(pairscore VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
tree=$work/pairscore-$version
mkdir "$tree"
(cd "$source_dir" && { git ls-files -co --exclude-standard 2>/dev/null || find . -path ./build\* -prune -o -type f -print; } |
  tar -cf - -T -) | tar -xf - -C "$tree"
(cd "$tree" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1
check "dpkg-buildpackage -us -uc -b builds the packages" test $? = 0 || tail -30 "$work/build.log"
debs=()
for package in pairscore libpairscore-dev python3-pairscore; do debs+=("$work/${package}_${version}_"*.deb); done
check "pairscore, libpairscore-dev and python3-pairscore" test -s "${debs[0]}" -a -s "${debs[1]}" -a -s "${debs[2]}"
lintian "$work"/pairscore_"$version"_*.changes >"$work/lintian.log" 2>&1
check "lintian finds nothing at its default level" test -z "$(grep -v 'running with root privileges' "$work/lintian.log")" ||
  cat "$work/lintian.log"

trap 'dpkg -r "${packages[@]}" >/dev/null 2>&1; rm -rf "$work"' EXIT
dpkg -i "${debs[@]}" >"$work/install.log" 2>&1
check "dpkg -i installs them" test $? = 0 || cat "$work/install.log"
mkdir "$work/elsewhere"
cd "$work/elsewhere" || exit 1
examples=("$source_dir"/examples/*.pdb)
check "pairscore scores with the installed potential as the build does" test \
  "$(DATADIR=/usr/share/pairscore /usr/bin/pairscore "${examples[@]}")" = \
  "$(DATADIR=$source_dir/data "$built" "${examples[@]}")"
check "and the ranking one" test -n "$(DATADIR=/usr/share/pairscore/ranking /usr/bin/pairscore "${examples[0]}")"
check "man finds the manual pages" test "$(man -w pairscore-table 2>/dev/null)" = /usr/share/man/man1/pairscore-table.1.gz
env -u DATADIR /usr/bin/pairscore-table "${examples[0]}" >/dev/null 2>"$work/err"
check "without DATADIR a tool names the installed potential" grep -q "such as the installed potential /usr/share/pairscore)" "$work/err"
env -u DATADIR -u PYTHONPATH /usr/bin/python3 -c '
import sys, pairscore
potential = pairscore.Potential.default()
print(pairscore.__file__)
print(repr(potential))
for path in sys.argv[1:]:
    print(path, repr(potential.score_file(path)))' "${examples[@]}" >"$work/python.out" 2>&1
check "python3 imports the installed module" grep -qx "/usr/lib/python3/dist-packages/pairscore.cpython-.*\.so" "$work/python.out"
check "whose Potential.default() is the installed potential" grep -q "^<pairscore.Potential /usr/share/pairscore/kivex.1," "$work/python.out"
DATADIR=/usr/share/pairscore /usr/bin/pairscore-table "${examples[@]}" | awk -F'\t' 'NR > 1 { print $1, $3 }' >"$work/table.out"
check "and which scores bit for bit as the installed programs do" test "$(tail -n +3 "$work/python.out")" = "$(cat "$work/table.out")"

# The C++ package, found where Debian puts it (no prefix given).
mkdir "$work/consumer"
cat >"$work/consumer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(consumer LANGUAGES CXX)
find_package(pairscore REQUIRED)
add_executable(consumer main.cpp)
target_link_libraries(consumer PRIVATE pairscore::pairscore)
CMAKE
cat >"$work/consumer/main.cpp" <<'CPP'
#include <cstdio>

#include "pairscore/pairscore.h"

int main(int argc, char** argv) {
  const pairscore::Potential potential = pairscore::Potential::load_directory("/usr/share/pairscore", true, {});
  pairscore::StructureReader reader;
  pairscore::Structure structure;
  pairscore::Scorer scorer;
  for (int k = 1; k < argc; ++k)
    if (reader.read_file(argv[k], structure).ok()) std::printf("%s %f\n", argv[k], scorer.score(structure, potential));
}
CPP
cmake -S "$work/consumer" -B "$work/consumer/build" >"$work/consumer.log" 2>&1 &&
  cmake --build "$work/consumer/build" >>"$work/consumer.log" 2>&1
check "a CMake project builds against the installed C++ package" test $? = 0 || tail -20 "$work/consumer.log"
check "and scores as pairscore does" test "$("$work/consumer/build/consumer" "${examples[@]}")" = \
  "$(DATADIR=/usr/share/pairscore /usr/bin/pairscore "${examples[@]}")"

dpkg -r "${packages[@]}" >"$work/remove.log" 2>&1
check "dpkg -r removes them" test $? = 0 || cat "$work/remove.log"
check "leaving none of their files" test ! -e /usr/bin/pairscore -a ! -e /usr/share/pairscore -a \
  ! -e /usr/include/pairscore -a -z "$(ls /usr/lib/python3/dist-packages | grep -i '^pairscore')" -a \
  -z "$(ls /usr/lib/*/cmake 2>/dev/null | grep -i pairscore)"
finish
