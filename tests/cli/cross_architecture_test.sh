#!/usr/bin/env bash
# Two builds, for two architectures, give the same output byte for byte: the
# totals of the examples, the fixtures and (when present) the shared real-world
# structures, pooled and -nosym, per residue, and the exact bits of every
# energy and total, of the classic potential, of the refined one and of the
# one with terms.
#   usage: cross_architecture_test.sh PROGRAM_DIR_A PROGRAM_DIR_B SOURCE_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
a=$(readlink -f "$1")
b=$(readlink -f "$2")
cd "$3" || exit 1
files=(examples/*.pdb tests/data/*.pdb)
[[ -d ../shared/structures/realworld ]] && files+=(../shared/structures/realworld/*)
datadir=data
same() {  # same NAME PROGRAM ARGS...: both builds' standard output and status
  local name=$1 program=$2
  shift 2
  DATADIR=$datadir "$a/$program" "$@" >"$work/a" 2>"$work/a.err"
  local status_a=$?
  DATADIR=$datadir "$b/$program" "$@" >"$work/b" 2>"$work/b.err"
  local status_b=$?
  check "$name" test "$status_a" = "$status_b" -a -s "$work/a"
  check "$name: the same bytes" cmp -s "$work/a" "$work/b" || diff "$work/a" "$work/b" | head -5
  check "$name: the same messages" cmp -s "$work/a.err" "$work/b.err"
}
same "totals" pairscore -V "${files[@]}"
same "totals, -nosym" pairscore -nosym "${files[@]}"
same "residue energies" pairscore-residues "${files[@]}"
same "the bits of the energies and the totals" dump-scores data "${files[@]}"
datadir=data/refined
same "refined: totals" pairscore -V "${files[@]}"
same "refined: the bits of the energies and the totals" dump-scores data/refined "${files[@]}"
datadir=data/ranking
same "ranking, with terms: totals" pairscore -V "${files[@]}"
same "ranking: the bits of the energies, the terms' and the totals" dump-scores data/ranking "${files[@]}"
same "ranking: residue energies and the table's parts" pairscore-table "${files[@]}"
finish
