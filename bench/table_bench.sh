#!/usr/bin/env bash
# pairscore-table against pairscore on the same files, whole processes: the
# median wall time of each over N runs, and the ratio. Run from the
# repository root after building.
#   usage: bench/table_bench.sh [RUNS]
set -euo pipefail
runs=${1:-9}
files=(../shared/structures/decoys-small/*.pdb ../shared/structures/realworld/*)
[[ -e ${files[0]} ]] || files=(examples/*.pdb)
export DATADIR=data
median_ms() {  # median_ms COMMAND...: wall milliseconds, the median of $runs runs
  local times=()
  for ((k = 0; k < runs; k++)); do
    local start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    times+=($((($(date +%s%N) - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v n="$runs" 'NR == int((n + 1) / 2) { printf "%.2f", $1 / 1000 }'
}
plain=$(median_ms ./build/pairscore "${files[@]}")
table=$(median_ms ./build/pairscore-table "${files[@]}")
echo "pairscore-table against pairscore: ${#files[@]} files, median of $runs runs"
echo "  pairscore        $plain ms"
echo "  pairscore-table  $table ms   ratio $(awk -v a="$table" -v b="$plain" 'BEGIN { printf "%.2f", a / b }')"
