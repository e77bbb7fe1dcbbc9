#!/usr/bin/env bash
# The shipped potentials, classic, refined and ranking, their residue
# statistics and term counts included, are rebuilt byte for byte from the training set by
# tools/rebuild-potential.sh, when the shared structures
# are present (skipped, exit 77, when not).
# Under an emulator (NATIVE_PROGRAM_DIR given), a subset, against the native build.
#   usage: rebuild_potential_test.sh SOURCE_DIR PROGRAM_DIR [NATIVE_PROGRAM_DIR]
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$1" || exit 1
if [[ ! -d ../shared/structures/train ]]; then
  echo "skipped: no training set at ../shared/structures/train (data/README.md, 'Where the counts come from', says where its 521 files come from and how to lay them out)"
  exit 77  # reported as skipped
fi
files="kivex.1 residue-stats.txt refined/kivex.1 refined/form.txt refined/residue-stats.txt ranking/kivex.1
  ranking/form.txt ranking/residue-stats.txt ranking/burial-counts.txt ranking/orientation-counts.txt
  ranking/local-counts.txt"
if [[ -n ${3:-} ]]; then
  # Under an emulator the whole set takes most of the time a test may: every
  # eighth training structure, counted by this build and by the native one
  # given, must give the same bytes.
  mkdir "$work/subset"
  find ../shared/structures/train -maxdepth 1 -type f | sort | awk 'NR % 8 == 1' | xargs -I{} cp {} "$work/subset/"
  bash tools/rebuild-potential.sh "$work/here" "$work/subset" "$2" 2>/dev/null
  bash tools/rebuild-potential.sh "$work/native" "$work/subset" "$3" 2>/dev/null
  for file in $files; do
    check "$file of a subset: this build's bytes are the native build's" cmp -s "$work/here/$file" "$work/native/$file"
  done
  finish
  exit
fi
bash tools/rebuild-potential.sh "$work" ../shared/structures/train "$2" 2>/dev/null
for file in $files; do
  check "data/$file is rebuilt byte for byte" cmp -s "$work/$file" "data/$file"
done
finish
