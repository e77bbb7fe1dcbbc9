#!/usr/bin/env bash
# The shipped pair-count file is rebuilt byte for byte from the training set,
# when the shared structures are present (skipped, exit 77, when not).
#   usage: rebuild_potential_test.sh SOURCE_DIR PROGRAM_DIR
set -u
cd "$1" || exit 1
if [[ ! -d ../shared/structures/train ]]; then
  echo "skipped: no ../shared/structures/train"
  exit 77  # reported as skipped
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
find ../shared/structures/train -maxdepth 1 -type f -print0 | xargs -0 "$2/pairscore-count" -k data/amino.dat -o "$out"
if cmp -s "$out" data/kivex.1; then echo "1 passed, 0 failed"; else echo "FAIL: data/kivex.1 differs from a rebuild"; echo "0 passed, 1 failed"; exit 1; fi
