#!/usr/bin/env bash
# --threads: the companion tools give the same bytes on 1, 2 and 8 threads
# (every output, the warnings and the exit status), with unreadable files and
# files with nothing to score among the structures, and name a bad number.
#   usage: threads_test.sh PROGRAM_DIR SOURCE_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs=$(readlink -f "$1")
in_source_tree "$2"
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

# The size limit bounds the memory of the files in flight together: eight
# gzip bombs read at once take what one may, not eight times that. (Not
# measured under the sanitizers, whose shadow memory grows with what is used,
# nor under an emulator, whose own memory grows with the threads it runs: the
# programs are then scripts that start it.)
if grep -q -a __asan_init "$programs/pairscore-table" || [[ $(head -c 2 "$programs/pairscore-table") == '#!' ]]; then
  echo "not measured here: the peak memory of gzip bombs, under a sanitizer or an emulator"
else
  python3=/usr/bin/python3
  "$python3" - "$work/bomb.gz" <<'PY'
import sys, zlib
out = open(sys.argv[1], "wb")
pack = zlib.compressobj(1, zlib.DEFLATED, 31)
zeros = bytes(1 << 20)
for _ in range(300):  # 300 MiB of zeros
    out.write(pack.compress(zeros))
out.write(pack.flush())
PY
  for k in 1 2 3 4 5 6 7 8; do ln -s bomb.gz "$work/bomb$k.gz"; done
  peak() {  # peak COMMAND...: the most memory the command held (KiB)
    "$python3" -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
  }
  # The working set of eight threads on small files.
  base=$(peak "$programs/pairscore-table" -j 8 examples/*.pdb examples/*.pdb examples/native.pdb)
  for threads in 1 8; do
    used=$(PAIRSCORE_MAX_FILE_SIZE=256M peak "$programs/pairscore-table" -j $threads "$work"/bomb?.gz examples/native.pdb)
    check "eight bombs on $threads threads: at most 1.1 times the 256M limit beyond the working set ($((used - base)) KiB)" \
      test $((used - base)) -le $((256 * 1024 * 11 / 10))
  done
  PAIRSCORE_MAX_FILE_SIZE=256M "$programs/pairscore-table" -j 8 "$work"/bomb?.gz examples/native.pdb >"$work/out" 2>"$work/err"
  check "and each bomb is refused as too large, the structure after them scored" \
    test "$(grep -c 'too large' "$work/err")" = 8 -a "$(grep -c '	ok	' "$work/out")" = 1
fi

for value in -1 x 4097 ''; do
  "$programs/pairscore-table" -j "$value" examples/native.pdb >/dev/null 2>"$work/err"
  check "--threads '$value': status 1 and the reason" test $? = 1 -a "$(head -1 "$work/err")" = \
    "pairscore-table: --threads wants a number of threads from 0 to 4096, not '$value'"
done
finish
