#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for SECONDS, two at a time.
#   usage: tools/fuzz.sh [SECONDS [TARGET...]]   (default 60 seconds, all targets)
# Reports executions per target and every finding (crash, leak, timeout, OOM).
# Findings are kept under build-fuzz/findings/TARGET/. The seeds are fuzz/corpus/
# and, for the structure and kind-map targets, the test fixtures.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
missing=()
for p in clang libclang-rt-14-dev; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if ((${#missing[@]})); then apt-get update -qq && apt-get install -y -qq "${missing[@]}"; fi

CXX=clang++ cmake -S . -B build-fuzz -DPAIRSCORE_FUZZ=ON -DPAIRSCORE_TESTS=OFF -DPAIRSCORE_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null

run_target() {
  local target=$1 work=build-fuzz/runs/$1
  rm -rf "$work"
  mkdir -p "$work/corpus" "build-fuzz/findings/$target"
  cp fuzz/corpus/"${target%_fuzzer}"/* "$work/corpus/"
  # The test fixtures seed the corpora too (they are not copied into fuzz/).
  case $target in
    structure_fuzzer) cp tests/data/*.pdb tests/data/formats/* "$work/corpus/" ;;
    kind_map_fuzzer) cp tests/data/potential/amino.dat "$work/corpus/" ;;
    mmcif_readers_fuzzer) find tests/data -name '*.cif' -exec cp {} "$work/corpus/" \; ;;
  esac
  ASAN_OPTIONS=detect_leaks=1 "build-fuzz/$target" "$work/corpus" -max_total_time="$seconds" -max_len=65536 \
    -timeout=20 -rss_limit_mb=2048 -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$target/" \
    >"$work/log" 2>&1 || true
}
targets=(kind_map_fuzzer pair_counts_fuzzer structure_fuzzer mmcif_readers_fuzzer)
(($# > 1)) && targets=("${@:2}")
for t in "${targets[@]}"; do
  run_target "$t" &
  (($(jobs -r | wc -l) >= 2)) && wait -n
done
wait

status=0
for t in "${targets[@]}"; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/runs/$t/log" | grep -o '[0-9]*$' || echo "?")
  findings=$(find "build-fuzz/findings/$t" -type f | wc -l)
  printf '%-20s %12s executions in %ss, %s findings\n' "$t" "$runs" "$seconds" "$findings"
  if ((findings)); then
    status=1
    find "build-fuzz/findings/$t" -type f | sed 's/^/    /'
    grep -m3 -E 'ERROR|invariant failed|SUMMARY' "build-fuzz/runs/$t/log" | sed 's/^/    /'
  fi
done
exit $status
