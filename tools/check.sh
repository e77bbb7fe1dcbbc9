#!/usr/bin/env bash
# Builds pairscore and runs every test, builds the Debian packages and tries
# them out on this machine (installed, used, removed), then builds it again
# with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test on
# that build too, runs the unit tests (the library's threads and the tools'
# among them) under ThreadSanitizer, and last cross-compiles it for aarch64
# and runs every test there under qemu, comparing its output with the first
# build's byte for byte.
# Installs the Debian packages it needs when they are missing. A test that
# hangs fails after 15 minutes rather than holding up the run. Builds and
# tests run PAIRSCORE_JOBS at a time (default: the number of processors), and
# each stage says how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh --check
jobs=${PAIRSCORE_JOBS:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "PAIRSCORE_JOBS wants a number of jobs, not '$jobs'" >&2
  exit 2
fi
started=$SECONDS
stage() {  # stage NAME: ends the stage before it with its time, and names the next
  [[ -n ${stage_name:-} ]] && echo "== $stage_name: $((SECONDS - started)) s"
  stage_name=$1
  started=$SECONDS
  [[ -n $1 ]] && echo "== $1 ($jobs jobs)"
  return 0
}

configure() {  # configure ARGS...: quiet, but for what it says of pairscore's parts, or all on failure
  local log
  log=$(cmake "$@" 2>&1) || { echo "$log"; return 1; }
  grep -i -E 'pairscore .*(not built|skipped)|warning' <<<"$log" || true
}

run_tests() {  # run_tests BUILD_DIR CTEST_ARGS...: ctest, then how many tests it skipped and why
  local dir=$1
  shift
  ctest --test-dir "$dir" --output-on-failure --timeout 900 -j"$jobs" "$@" 2>&1 | tee "$dir/ctest.log"
  bash tools/skipped_tests.sh "$dir/ctest.log" "$dir"
}

stage "release build and tests"
configure -S . -B build -DCMAKE_BUILD_TYPE=Release -DPAIRSCORE_BENCH=ON
# The build a new user runs first: a compiler warning in it fails the run.
cmake --build build -j"$jobs" 2>&1 | tee build/build.log
if grep -q 'warning:' build/build.log; then
  echo "the release build printed compiler warnings (above); it must build without them" >&2
  exit 1
fi
run_tests build

stage "Debian packages: built, checked by lintian, installed, used and removed"
# Exit status 77: it cannot run on this machine (not root, say), and says why.
debian_status=0
bash tests/debian/package_test.sh . build/pairscore "$jobs" || debian_status=$?
if [[ $debian_status == 77 ]]; then echo "(skipped)"; elif [[ $debian_status != 0 ]]; then exit "$debian_status"; fi

stage "sanitizer build (address, undefined) and tests"
configure -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAIRSCORE_SANITIZE=ON -DPAIRSCORE_BENCH=OFF
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_tests build-sanitize

stage "thread sanitizer build and unit tests"
configure -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAIRSCORE_TSAN=ON -DPAIRSCORE_BENCH=OFF
cmake --build build-tsan -j"$jobs" --target unit_tests programs_common_tests mmcif_readers_replay
TSAN_OPTIONS=halt_on_error=1 run_tests build-tsan -E '^(cli|rebuild)_'

stage "aarch64 cross build and tests, under qemu"
configure -S . -B build-aarch64 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" \
  -DPAIRSCORE_BENCH=OFF -DPAIRSCORE_COMPARE_WITH="$PWD/build"
cmake --build build-aarch64 -j"$jobs"
run_tests build-aarch64
stage ""
