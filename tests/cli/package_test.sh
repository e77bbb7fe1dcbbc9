#!/usr/bin/env bash
# The C++ package from outside: cmake --install into a scratch prefix, then a
# separate tiny project (doc/library.md's example as its program) finds it with
# find_package(pairscore), links pairscore::pairscore, and scores the examples
# to the totals that pairscore prints. The consumer sets no language level:
# the package asks for C++20 itself.
#   usage: package_test.sh BUILD_DIR SOURCE_DIR [CMAKE_ARGS...]
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
build=$(readlink -f "$1")
source_dir=$(readlink -f "$2")
shift 2
cd "$source_dir" || exit 1
cmake --install "$build" --prefix "$work/prefix" >/dev/null
mkdir "$work/consumer"
readme_block doc/library.md "the worst residue of each structure:" >"$work/consumer/main.cpp"
check "the example is in doc/library.md" grep -q 'pairscore/pairscore.h' "$work/consumer/main.cpp"
readme_block doc/library.md "In another project:" >"$work/consumer/link.cmake"
cat >"$work/consumer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(consumer LANGUAGES CXX)
add_executable(my_program main.cpp)
include(link.cmake)
CMAKE
cmake -S "$work/consumer" -B "$work/consumer/build" -DCMAKE_PREFIX_PATH="$work/prefix" "$@" >"$work/configure.log" 2>&1
check "the consumer project configures against the installed package" test $? = 0 || tail "$work/configure.log"
cmake --build "$work/consumer/build" >"$work/build.log" 2>&1
check "and builds" test $? = 0 || tail -20 "$work/build.log"
${PAIRSCORE_EMULATOR:-} "$work/consumer/build/my_program" data examples/*.pdb tests/data/no_atoms/empty.pdb >"$work/out" 2>"$work/err"
check "it runs" test $? = 0
DATADIR=data ${PAIRSCORE_EMULATOR:-} "$build/pairscore" examples/*.pdb >"$work/want"
check "its totals are pairscore's" cmp -s <(cut -d' ' -f1-2 "$work/out") "$work/want"
check "with the worst residue of each" test "$(grep -c ' worst [A-Z]* [0-9]* ' "$work/out")" = "$(ls examples/*.pdb | wc -l)"
check "and the warning for a file with no residue" test "$(cat "$work/err")" = "Warning, no ATOM records in file: tests/data/no_atoms/empty.pdb"
finish
