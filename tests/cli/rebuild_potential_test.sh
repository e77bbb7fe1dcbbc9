#!/usr/bin/env bash
# The shipped potentials, classic, refined and ranking, their residue
# statistics and term counts included, are rebuilt byte for byte from the training set by
# tools/rebuild-potential.sh, when the shared structures
# are present (skipped, exit 77, when not).
#   usage: rebuild_potential_test.sh SOURCE_DIR PROGRAM_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$1" || exit 1
if [[ ! -d ../shared/structures/train ]]; then
  echo "skipped: no training set at ../shared/structures/train (data/README.md, 'Where the counts come from', says where its 521 files come from and how to lay them out)"
  exit 77  # reported as skipped
fi
bash tools/rebuild-potential.sh "$work" ../shared/structures/train "$2" 2>/dev/null
for file in kivex.1 residue-stats.txt refined/kivex.1 refined/form.txt refined/residue-stats.txt ranking/kivex.1 \
  ranking/form.txt ranking/residue-stats.txt ranking/burial-counts.txt ranking/orientation-counts.txt \
  ranking/local-counts.txt; do
  check "data/$file is rebuilt byte for byte" cmp -s "$work/$file" "data/$file"
done
finish
