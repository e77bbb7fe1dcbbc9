#!/usr/bin/env bash
# --threads: the companion tools give the same bytes on 1, 2 and 8 threads
# (every output, the warnings and the exit status), with unreadable files and
# files with nothing to score among the structures, and name a bad number.
#   usage: threads_test.sh PROGRAM_DIR SOURCE_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs=$(readlink -f "$1")
cd "$2" || exit 1
export DATADIR=data
d=tests/data
structures=(examples/*.pdb missing.pdb $d/*.pdb $d/no_atoms/empty.pdb $d/table/*.pdb $d/no_atoms/hetatm_only.pdb
            examples/native.pdb)
# pairscore-residues writes a file for each input: each name once.
named_once=("${structures[@]:0:${#structures[@]}-1}")

# run N NAME COMMAND...: runs the command with -j N, its outputs in $work/N/NAME
# (where {} in the command points), its exit status and messages beside them.
run() {
  local threads=$1 name=$2
  shift 2
  local out=$work/$threads/$name
  mkdir -p "$out"/{structures,plots,maps}
  "${@//\{\}/$out}" -j "$threads" >"$out/stdout" 2>"$out/stderr"
  echo $? >"$out/status"
}
for threads in 1 2 8; do
  run $threads table "$programs/pairscore-table" --models all "${structures[@]}"
  run $threads residues "$programs/pairscore-residues" --models all --pairs {}/pairs.tsv --write-structure {}/structures \
    --plot {}/plots --pair-map {}/maps "${named_once[@]}"
  run $threads interface "$programs/pairscore-interface" --residues {}/residues.tsv $d/three_chains.pdb \
    "${structures[@]}"
  # A map of few kinds: no kind pair is left without reference counts, so the statistics can be made.
  run $threads count "$programs/pairscore-count" -k $d/potential/amino.dat --residue-stats --burial-weight 50 --local-weight 20 \
    --orientation-weight 10 -o {}/kivex.1 "${structures[@]}"
done
for tool in table residues interface count; do
  check "pairscore-$tool: status 2 with unreadable files" test "$(cat "$work/1/$tool/status")" = 2
  check "pairscore-$tool: the warnings, once each" test "$(grep -c 'missing.pdb' "$work/1/$tool/stderr")" = 1
  for threads in 2 8; do
    check "pairscore-$tool: -j $threads gives what -j 1 gives" diff -r "$work/1/$tool" "$work/$threads/$tool"
  done
done
check "pairscore-residues: a structure and a plot of each file scored" \
  test "$(find "$work/1/residues/plots" -name "*.svg" | wc -l)" -gt 15
check "pairscore-count: the counts and the statistics written" \
  test -s "$work/1/count/kivex.1" -a -s "$work/1/count/residue-stats.txt" -a -s "$work/1/count/burial-counts.txt"
check "pairscore-table -j 0: one thread per processor, the same table" \
  cmp -s <("$programs/pairscore-table" --models all -j 0 "${structures[@]}" 2>/dev/null) "$work/1/table/stdout"

for value in -1 x 4097 ''; do
  "$programs/pairscore-table" -j "$value" examples/native.pdb >/dev/null 2>"$work/err"
  check "--threads '$value': status 1 and the reason" test $? = 1 -a "$(head -1 "$work/err")" = \
    "pairscore-table: --threads wants a number of threads from 0 to 4096, not '$value'"
done
finish
