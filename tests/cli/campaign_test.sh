#!/usr/bin/env bash
# The large-campaign recipe of doc/campaigns.md, for real: GNU parallel splits a set of
# structures over 2 jobs of several files each, and the merged output equals
# one plain run, line for line. Skipped (exit 77) when GNU parallel is not installed.
#   usage: campaign_test.sh PAIRSCORE SOURCE_DIR
set -u
pairscore=$(readlink -f "$1")
cd "$2" || exit 1
if ! parallel --version 2>/dev/null | grep -q 'GNU parallel'; then
  echo "skipped: GNU parallel is not installed"
  exit 77  # reported as skipped
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=(examples/*.pdb tests/data/*.pdb)
[[ -d ../shared/structures/decoys-small ]] && files+=(../shared/structures/decoys-small/*.pdb)
DATADIR=data "$pairscore" "${files[@]}" >"$work/plain"
printf '%s\0' "${files[@]}" |
  DATADIR=data parallel -0 --jobs 2 --keep-order -N 4 "$pairscore" {} >"$work/parallel"
if cmp -s "$work/plain" "$work/parallel" && [[ -s "$work/plain" ]]; then
  echo "1 passed, 0 failed"
else
  diff "$work/plain" "$work/parallel" | head
  echo "0 passed, 1 failed"
  exit 1
fi
