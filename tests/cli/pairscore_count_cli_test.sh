#!/usr/bin/env bash
# End-to-end checks of pairscore-count: options, unreadable inputs, and that
# pairscore reads what it writes.
#   usage: pairscore_count_cli_test.sh PAIRSCORE_COUNT PAIRSCORE DATA_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
count=$(readlink -f "$1")
pairscore=$(readlink -f "$2")
cd "$3" || exit 1

"$count" -k potential/amino.dat ala_gly.pdb close_contact.pdb >"$work/direct" 2>"$work/err"
check "counts two files, status 0" test $? = 0
check "no progress output when stderr is not a terminal" test "$(tr -d -c '\r' <"$work/err" | wc -c)" = 0
check "kind pairs that would score -inf are pointed out" grep -q '^pairscore-count: warning: [0-9]* kind pairs have counts but none at the reference distance' "$work/err"
check "30 headers with colons, then 30 reference rows" test "$(grep -c '^bin [0-9]*: ' "$work/direct")" = 30 -a "$(wc -l <"$work/direct")" = 121

printf 'close_contact.pdb\n\nala_gly.pdb\n' | "$count" --kinds=potential/amino.dat -l - -o "$work/listed"
check "a list on standard input, in another order, gives the same bytes" cmp -s "$work/direct" "$work/listed"

DATADIR=potential "$count" ala_gly.pdb missing.pdb close_contact.pdb >"$work/partial" 2>"$work/err"
check "an unreadable file: status 2" test $? = 2
check "an unreadable file: a warning naming it" test "$(head -1 "$work/err")" = "Warning, Fail to open file: missing.pdb"
check "an unreadable file: the counts are still written, kinds found through DATADIR" cmp -s "$work/direct" "$work/partial"

# The statistics read each structure again: a pipe is counted, then left out of them.
mkdir "$work/stats"
e=../../examples
"$count" -k potential/amino.dat -o "$work/four" $e/native.pdb $e/decoy1_8.pdb $e/1ejg.pdb $e/decoy1_26.pdb 2>/dev/null
"$count" -k potential/amino.dat --residue-stats -o "$work/stats/kivex.1" $e/native.pdb $e/decoy1_8.pdb $e/1ejg.pdb \
  <(cat $e/decoy1_26.pdb) 2>"$work/err"
check "--residue-stats with a pipe among the structures: status 2" test $? = 2
check "and a warning naming it" grep -q "^pairscore-count: warning: the residue statistics leave out a file counted but not read again: no ATOM records in file: /dev/fd/" "$work/err"
check "the counts hold the pipe's structure" cmp -s "$work/four" "$work/stats/kivex.1"
check "the statistics are written" test -s "$work/stats/residue-stats.txt"

# Structures of one length (the models of one protein): statistics without a
# length slope, with a warning, that the tools take; one structure is too few.
mkdir "$work/one-length"
cp potential/amino.dat "$work/one-length/"
"$count" -k potential/amino.dat --residue-stats -o "$work/one-length/kivex.1" ../../examples/native.pdb \
  ../../examples/decoy1_8.pdb ../../examples/decoy1_26.pdb 2>"$work/err"
check "--residue-stats on structures of one length: status 0" test $? = 0
check "and a warning that the fit has no length slope" grep -q '^pairscore-count: warning: the structures all have 127 residues scored: the totals.* fit has no length slope' "$work/err"
check "every number written is finite" test -z "$(grep -i -E 'nan|inf' "$work/one-length/residue-stats.txt")"
DATADIR="$work/one-length" "$(dirname "$pairscore")/pairscore-table" ../../examples/native.pdb >"$work/table" 2>"$work/err"
check "pairscore-table takes them and gives the native a z-score" test $? = 0 -a ! -s "$work/err" -a \
  "$(cut -f12 "$work/table" | tail -1)" != "-"
mkdir "$work/too-few"
"$count" -k potential/amino.dat --residue-stats -o "$work/too-few/kivex.1" ../../examples/native.pdb 2>"$work/err"
check "--residue-stats on one structure: status 1" test $? = 1
check "with a clear error" grep -q "^pairscore-count: cannot make residue statistics of these 1 structures: .*; nothing written" "$work/err"
check "and nothing written" test -z "$(ls "$work/too-few")"

mkdir "$work/derived"
cp potential/amino.dat "$work/derived/"
cp "$work/direct" "$work/derived/kivex.1"
DATADIR="$work/derived" "$pairscore" ala_gly.pdb >"$work/score" 2>"$work/err"
check "pairscore loads the written counts without a message" test $? = 0 -a ! -s "$work/err"

# A potential of another form: its form.txt beside the counts, which are
# taken without the pairs of near neighbours in the chain.
bin_total() {  # bin_total FILE BIN: the sum of the counts of one bin's block
  awk -v bin="bin $2:" 'index($0, bin) == 1 { on = 1; next } /:/ { on = 0 } on { for (k = 1; k <= NF; k++) sum += $k }
    END { print sum + 0 }' "$1"
}
mkdir "$work/refined"
"$count" -k potential/amino.dat --min-separation 3 --max-distance 12 --pseudocount 1 -o "$work/refined/kivex.1" \
  ../../examples/native.pdb 2>/dev/null
check "a form of its own: form.txt beside the counts" test "$(cat "$work/refined/form.txt")" = "pairscore-form 1
min-separation 3
max-distance 12
pseudocount 1"
"$count" -k potential/amino.dat -o "$work/classic" ../../examples/native.pdb 2>/dev/null
check "the classic counts have the bonds of neighbouring residues at 1-1.5 A" test "$(bin_total "$work/classic" 2)" -gt 0
check "counted at separation 3, they are gone" test "$(bin_total "$work/refined/kivex.1" 2)" = 0
check "and the far pairs are still counted to 15 A" test "$(bin_total "$work/refined/kivex.1" 29)" -gt 0
cp potential/amino.dat "$work/refined/"
DATADIR="$work/refined" "$pairscore" -V ala_gly.pdb 2>&1 >/dev/null | grep -e '^form' -e form.txt >"$work/err"
check "pairscore -V names the form it loads" test "$(cat "$work/err")" = "reading file: $work/refined/form.txt
form: min-separation=3;max-distance=12;pseudocount=1"
"$count" -k potential/amino.dat --min-separation 3 ala_gly.pdb >/dev/null 2>"$work/err"
check "another form needs -o" test $? = 1 -a "$(head -1 "$work/err")" = \
  "pairscore-count: a potential of another form than the classic one needs -o: its form.txt goes beside the counts"
"$count" -k potential/amino.dat -o "$work/refined/kivex.1" ala_gly.pdb 2>"$work/err"
check "classic counts beside a form file of another form are refused" test $? = 1 -a "$(head -1 "$work/err")" = \
  "pairscore-count: $work/refined/form.txt states another form; remove it, or give its --min-separation, --max-distance and --pseudocount"
while IFS='|' read -r option message; do
  "$count" -k potential/amino.dat $option -o "$work/bad" ala_gly.pdb 2>"$work/err"
  check "$option: status 1" test $? = 1 -a "$(head -1 "$work/err")" = "pairscore-count: $message"
done <<'BAD'
--max-distance=12.3|max-distance must be a multiple of 0.5 above 0 and at most 15
--min-separation=0|min-separation must be a whole number of at least 1
--pseudocount=-1|pseudocount must be a number from 0 to 1e6
--pseudocount=lots|pseudocount needs a number, not 'lots'
BAD

"$count" --help >"$work/help"
check "--help prints usage, status 0" grep -q '^Usage: pairscore-count' "$work/help"
check "--version" test "$("$count" --version | cut -d' ' -f1)" = pairscore-count
"$count" --bogus 2>"$work/err"
check "an unknown option: status 1 and a hint" test $? = 1 -a "$(head -1 "$work/err")" = "pairscore-count: unknown option --bogus"
"$count" -k 2>/dev/null
check "a missing option value: status 1" test $? = 1
"$count" -k missing.dat ala_gly.pdb >/dev/null 2>"$work/err"
check "an unreadable kind map: status 1" test $? = 1 -a "$(cat "$work/err")" = \
  "pairscore-count: cannot read the atom-kind map missing.dat"
env DATADIR="$work/nowhere" "$count" ala_gly.pdb >/dev/null 2>"$work/err"
check "no kind map where DATADIR points: status 1, where it looked and how to point it elsewhere" test $? = 1 -a \
  "$(cat "$work/err")" = \
  "pairscore-count: cannot open $work/nowhere/amino.dat (the potential is read from \$DATADIR, '$work/nowhere'; set DATADIR to a directory of amino.dat and kivex.1)"
"$count" -k potential/amino.dat -o "$work/no/such/dir/out" missing.pdb 2>"$work/err"
check "an output into a missing directory: status 3 and why, before any structure is read" test $? = 3 -a \
  "$(cat "$work/err")" = "pairscore-count: cannot write $work/no/such/dir/out: No such file or directory"
echo old >"$work/kept"
"$count" -k potential/amino.dat -o "$work/kept" missing.pdb 2>"$work/err"
check "no structure read: status 1 and a message" test $? = 1 -a "$(tail -1 "$work/err")" = \
  "pairscore-count: no structure could be read; no pair counts written"
check "no structure read: the earlier file is left as it was" test "$(cat "$work/kept")" = old
"$count" -k potential/amino.dat -l /dev/null >"$work/out" 2>"$work/err"
check "an empty list: status 1, nothing written" test $? = 1 -a ! -s "$work/out" -a -s "$work/err"
check "no temporary file is left behind" test -z "$(find "$work" -name '.pairscore-output.*')"
# The output is created before a list is read from a pipe: a run that cannot
# write stops at once, without reading the list to its end.
mkfifo "$work/fifo"
timeout 10 "$count" -k potential/amino.dat -l "$work/fifo" -o "$work/no/such/dir/out" 2>"$work/err"
check "an output that cannot be created, with the list on a pipe nobody writes: status 3 at once" test $? = 3
if [[ -w /dev/full ]]; then
  "$count" -k potential/amino.dat -o /dev/full ala_gly.pdb 2>"$work/err"
  check "an output that cannot be written: status 3, as pairscore" test $? = 3 -a \
    "$(tail -1 "$work/err")" = "pairscore-count: cannot write /dev/full: No space left on device"
fi

# Interrupted while counting: no half-written file, the earlier one unchanged.
yes ala_gly.pdb | head -n 2000000 >"$work/many"
mkdir "$work/interrupted"
echo old >"$work/interrupted/kivex.1"
"$count" -k potential/amino.dat -l "$work/many" -o "$work/interrupted/kivex.1" 2>/dev/null &
counting=$!
for _ in $(seq 100); do [[ -n "$(find "$work/interrupted" -name '.pairscore-output.*')" ]] && break; sleep 0.05; done
kill -TERM "$counting"
wait "$counting"
check "interrupted: ended by the signal" test $? = 143
check "interrupted: the earlier file unchanged, no temporary file" test "$(ls -A "$work/interrupted")" = kivex.1 -a \
  "$(cat "$work/interrupted/kivex.1")" = old
"$count" -k potential/amino.dat -o "$work/interrupted/kivex.1" ala_gly.pdb
check "a finished run replaces it" cmp -s "$work/interrupted/kivex.1" <("$count" -k potential/amino.dat ala_gly.pdb 2>/dev/null)
touch "$work/new"
check "with the mode of a newly created file" test "$(stat -c %a "$work/interrupted/kivex.1")" = "$(stat -c %a "$work/new")"
check "and leaves no temporary file" test "$(ls -A "$work/interrupted")" = kivex.1

# A potential with residue-level terms: each term's counts beside the pair
# counts, whatever the order of the structures, the weights in a form file of
# version 2, and pairscore reading them.
structures=(../../examples/native.pdb ../../examples/decoy1_8.pdb three_chains.pdb ../../examples/1ejg.pdb)
mkdir "$work/terms" "$work/terms_reversed"
cp potential/amino.dat "$work/terms/"
"$count" -k potential/amino.dat --burial-weight 3 --orientation-weight 2 --local-weight 1.5 --local-pseudocount 2 \
  -o "$work/terms/kivex.1" "${structures[@]}" 2>/dev/null
check "terms: status 0" test $? = 0
check "terms: a count file of each, named by its first line" test \
  "$(head -qn1 "$work/terms"/{burial,orientation,local}-counts.txt | tr '\n' ' ')" = \
  "pairscore-term-counts 1 burial pairscore-term-counts 1 orientation pairscore-term-counts 1 local "
check "terms: the weights in form.txt, version 2" test "$(head -1 "$work/terms/form.txt")" = "pairscore-form 2" -a \
  "$(grep -c -e '^burial-weight 3$' -e '^orientation-weight 2$' -e '^local-weight 1.5$' -e '^local-pseudocount 2$' \
     "$work/terms/form.txt")" = 4
"$count" -k potential/amino.dat --burial-weight 3 --orientation-weight 2 --local-weight 1.5 --local-pseudocount 2 \
  -o "$work/terms_reversed/kivex.1" three_chains.pdb ../../examples/1ejg.pdb ../../examples/decoy1_8.pdb \
  ../../examples/native.pdb 2>/dev/null
check "terms: the same bytes in any order" diff -r "$work/terms" "$work/terms_reversed" -x amino.dat \
  -x compiled-potential.bin
DATADIR="$work/terms" "$pairscore" -V ala_gly.pdb >"$work/out" 2>"$work/err"
check "terms: pairscore reads them" test $? = 0 -a "$(grep -c 'counts.txt$' "$work/err")" = 3 -a -s "$work/out"
# Beside its kind map the potential is compiled (only there: the other has no map).
check "terms: compiled beside a kind map, and read" grep -q "^energies: from the compiled table $work/terms/" "$work/err"
check "terms: not compiled without one" test ! -e "$work/terms_reversed/compiled-potential.bin"
cp "$work/terms/compiled-potential.bin" "$work/compiled"
rm "$work/terms/compiled-potential.bin"
DATADIR="$work/terms" "$pairscore" ala_gly.pdb >"$work/text_out"
check "terms: the same totals from the text" cmp "$work/out" "$work/text_out"
"$count" --compile "$work/terms" "$work/terms_reversed" 2>"$work/err"
check "--compile: a directory without a kind map stops it, named" test $? = 1 -a \
  "$(cat "$work/err")" = "pairscore-count: cannot compile $work/terms_reversed: cannot open $work/terms_reversed/amino.dat"
rm "$work/terms/orientation-counts.txt"
DATADIR="$work/terms" "$pairscore" ala_gly.pdb >"$work/out" 2>"$work/err"
check "terms: a term's counts missing stop pairscore" test $? = 1 -a \
  "$(cat "$work/err")" = "Warning, Fail to open file: $work/terms/orientation-counts.txt"
"$count" -k potential/amino.dat --burial-weight -1 -o "$work/terms/kivex.1" ala_gly.pdb 2>"$work/err"
check "terms: a weight below 0 is refused" test $? = 1 -a \
  "$(head -1 "$work/err")" = "pairscore-count: burial-weight must be a number from 0 to 1e6"

finish
