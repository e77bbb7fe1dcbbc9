#!/usr/bin/env bash
# pairscore on hostile inputs: binary garbage, NUL bytes, huge lines and files,
# overflowing coordinates, odd names. Each gets its documented outcome, never a
# crash. Large files are generated here, not committed.
#   usage: hostile_inputs_test.sh PAIRSCORE DATA_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
pairscore=$(readlink -f "$1")
cd "$2" || exit 1
run() { env DATADIR=potential "$pairscore" "$@" >"$work/out" 2>"$work/err"; }
out_is() { [[ "$(cat "$work/out")" == "$1" ]]; }
err_is() { [[ "$(cat "$work/err")" == "$1" ]]; }
err_tail_is() { [[ "$(tail -n 4 "$work/err")" == "$1" ]]; }
number_line() { grep -q -E "^$1 -?([0-9]+\.[0-9]{6}|inf)$" "$work/out"; }

run hostile/garbage.bin; check "binary garbage: no ATOM records, status 2" test $? = 2
check "binary garbage: a warning and no line" test ! -s "$work/out" -a "$(cat "$work/err")" = "Warning, no ATOM records in file: hostile/garbage.bin"

run hostile/nul_in_record.pdb
check "a NUL ends the record's text: that atom lacks coordinates, the rest scores" out_is "hostile/nul_in_record.pdb -0.007994"

run -V hostile/ends_mid_line.pdb
check "a file that ends inside a record: the last atom's coordinates are still three numbers" \
  grep -q '^number of atoms: 3$' "$work/err"

run hostile/overflowing_coordinates.pdb
check "coordinates of 1e308 and -1e308: the difference overflows, no bin" out_is "hostile/overflowing_coordinates.pdb 0.000000"

{ head -c 1048576 /dev/zero | tr '\0' 'A'; echo; cat ala_gly.pdb; head -c 1048576 /dev/zero | tr '\0' ' '; echo; } >"$work/long_lines.pdb"
run "$work/long_lines.pdb"
check "lines of a megabyte are read in pieces and ignored" out_is "$work/long_lines.pdb -0.007994"

awk 'BEGIN { for (i = 0; i < 200000; i++) printf "ATOM  %5d  CA  ALA %s%4d    %8.3f%8.3f%8.3f  1.00  0.00\n", i % 100000, substr("ABCDEFGHIJKLMNOPQRSTUVWXYZ", int(i / 9999) % 26 + 1, 1), i % 9999 + 1, (i % 60) * 3.8, int(i / 60) % 60 * 3.8, int(i / 3600) * 3.8 }' >"$work/big.pdb"
run -V "$work/big.pdb"
check "200,000 atoms in 200,000 residues: all read" grep -q '^number of atoms: 200000$' "$work/err"
check "200,000 atoms: residues counted" grep -q '^number of residues: 200000$' "$work/err"
check "200,000 atoms: a total" number_line "$work/big.pdb"

awk 'BEGIN { for (i = 0; i < 1000; i++) printf "ATOM  %5d  CA  %s A%4d       1.500  -2.500   3.250  1.00  0.00\n", i, (i % 2 ? "ALA" : "GLY"), i }' >"$work/one_point.pdb"
run "$work/one_point.pdb"
check "1,000 atoms at one point: every pair in bin 0" number_line "$work/one_point.pdb"

{ echo title; echo "ATOM ALA CA 0 1"; for k in $(seq 200000); do echo "ATOM GLY CA 1 1"; done; } >"$work/amino.dat"
cp potential/kivex.1 "$work/"
env DATADIR="$work" "$pairscore" -V >"$work/out" 2>"$work/err"
check "a kind map whose every line is an entry" grep -q '^nkind: 1; npolar: 1$' "$work/err"

mkdir "$work/long"
{ head -1 potential/amino.dat; head -c 1048576 /dev/zero | tr '\0' 'A'; echo; tail -n +2 potential/amino.dat; } >"$work/long/amino.dat"
cp potential/kivex.1 "$work/long/"
env DATADIR="$work/long" "$pairscore" ala_gly.pdb >"$work/out" 2>"$work/err"
check "a megabyte line in the kind map is ignored piece by piece" out_is "ala_gly.pdb -0.007994"
cp potential/amino.dat "$work/long/"
{ head -1 potential/kivex.1 | tr -d '\n'; head -c 1048576 /dev/zero | tr '\0' ' '; echo; tail -n +2 potential/kivex.1; } >"$work/long/kivex.1"
env DATADIR="$work/long" "$pairscore" ala_gly.pdb >"$work/out" 2>"$work/err"
check "a megabyte header: its remainder is read as rows and then as a header without a colon" \
  test $? = 1 -a "$(grep -c '^Nobs:' "$work/err")" = 2 -a "$(grep -c '^Error, ' "$work/err")" = 1 -a ! -s "$work/out"

mkdir "$work/rows"
cp potential/amino.dat "$work/rows/"
pad=$(head -c 5990 /dev/zero | tr '\0' ' ')
awk -v pad="$pad" 'NR % 3 != 1 && NR <= 90 { $0 = $0 pad; $0 = substr($0, 1, 5998) } { print }' potential/kivex.1 >"$work/rows/kivex.1"
env DATADIR="$work/rows" "$pairscore" ala_gly.pdb >"$work/out" 2>"$work/err"
check "rows of 5999 characters fit the row buffer" test $? = 0 -a ! -s "$work/err"
awk -v pad="$pad" 'NR == 2 { $0 = $0 pad pad } { print }' potential/kivex.1 >"$work/rows/kivex.1"
env DATADIR="$work/rows" "$pairscore" ala_gly.pdb >"$work/out" 2>"$work/err"
check "a longer row is read in pieces and its remainder shifts the blocks" test $? = 1 -a "$(grep -c '^Nobs:' "$work/err")" -ge 1

printf 'title\nATOM ALA\0 CA 0 1\nATOM GLY CA 0 0\n' >"$work/rows/amino.dat"
cp potential/kivex.1 "$work/rows/"
env DATADIR="$work/rows" "$pairscore" -V >"$work/out" 2>"$work/err"
check "a NUL in a kind-map entry cuts it short" grep -q '^nkind: 1; npolar: 0$' "$work/err"
{ head -2 potential/kivex.1; printf '1\0009 9\n'; tail -n +4 potential/kivex.1; } >"$work/rows/kivex.1"
cp potential/amino.dat "$work/rows/"
env DATADIR="$work/rows" "$pairscore" -nosym >"$work/out" 2>"$work/err"
check "a NUL in a count row ends the row" err_is 'Nobs:1'

# Bounded reads: a file larger than the limit (after decompression) is
# unreadable with that reason, found while reading or inflating, and the
# run goes on with the next file.
too_large() { echo "Warning, cannot read file: $1: too large: more than $2 bytes ($3; PAIRSCORE_MAX_FILE_SIZE sets the limit)"; }
PAIRSCORE_MAX_FILE_SIZE=1M run /dev/zero ala_gly.pdb
check "/dev/zero with a limit of 1M: too large, the next file scored" test $? = 2 -a "$(cat "$work/err")" = "$(too_large /dev/zero 1048576 1M)"
check "and the next file's line" out_is "ala_gly.pdb -0.007994"
head -c 20000000 /dev/zero | gzip >"$work/bomb.gz"
PAIRSCORE_MAX_FILE_SIZE=1M run "$work/bomb.gz" ala_gly.pdb
check "a gzip of 20 KB that inflates to 20 MB, limit 1M: too large" err_is "$(too_large "$work/bomb.gz" 1048576 1M)"
PAIRSCORE_MAX_FILE_SIZE=20M run "$work/bomb.gz"
check "a limit above what it inflates to: read (and no ATOM records in it)" err_is "Warning, no ATOM records in file: $work/bomb.gz"
truncate -s 100G "$work/sparse.pdb"
run "$work/sparse.pdb" ala_gly.pdb
check "a sparse file of 100 GB: too large by its size, unread" err_is "$(too_large "$work/sparse.pdb" 4294967296 4G)"
rm -f "$work/sparse.pdb"
PAIRSCORE_MAX_FILE_SIZE=1.5k run ala_gly.pdb
check "a limit of 1.5k: a file of 1.4 kB is read" out_is "ala_gly.pdb -0.007994"
PAIRSCORE_MAX_FILE_SIZE=lots run ala_gly.pdb
check "a limit that is not a size: status 1, nothing scored" test $? = 1 -a ! -s "$work/out" -a \
  "$(cat "$work/err")" = "pairscore: PAIRSCORE_MAX_FILE_SIZE wants a size such as 4G or 100000000, not 'lots'"
# Running out of memory on one file makes it unreadable, not the run. (Not
# under the sanitizers or an emulator, which need more address space of
# their own than the limit leaves.)
if [[ -x "$pairscore" && $(head -c 2 "$pairscore") != "#!" ]] && ! ldd "$pairscore" 2>/dev/null | grep -q -e libasan -e libtsan; then
  (ulimit -v 400000; PAIRSCORE_MAX_FILE_SIZE=2G run /dev/zero ala_gly.pdb)
  check "out of memory on /dev/zero under a 400 MB address space: that file unreadable, the next scored" \
    test "$(cat "$work/err")" = "Warning, cannot read file: /dev/zero: out of memory" -a "$(cat "$work/out")" = "ala_gly.pdb -0.007994"
else
  echo "note: a sanitized or emulated build; out of memory not tried"
fi

name=$'caf\xc3\xa9 %s %n \xff.pdb'
cp ala_gly.pdb "$work/$name"
run "$work/$name" "$work/missing $name"
check "file names with %s and non-ASCII bytes are printed as they are" out_is "$work/$name -0.007994"
check "and so in the open warning" err_is "Warning, Fail to open file: $work/missing $name"
printf 'ATOM      1  CA  %%s  A   1       0.000   0.000   0.000\nATOM      2  \xff\xfe  ALA A   2       0.000   0.000   0.000\n' >"$work/odd_names.pdb"
run -V "$work/odd_names.pdb"
check "residue and atom names with %s and non-ASCII bytes in reports" err_tail_is $'reading file: potential/kivex.1\nUnrecognized residue name: %s \nUnkown atom: ALA \xff\xfe\nWarning, no protein atoms in file: '"$work/odd_names.pdb"

finish
