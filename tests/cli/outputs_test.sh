#!/usr/bin/env bash
# The companion tools' output files: none replaces an input (by the file's
# identity, through links too), a link is written through to its target, a
# signal leaves no temporary file of any output open, and a full disk is
# named as such.
#   usage: outputs_test.sh PROGRAM_DIR SOURCE_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs=$(readlink -f "$1")
in_source_tree "$2"
cp $d/ala_gly.pdb $d/gly_ala.pdb "$work/"
in=$work/ala_gly.pdb
cp "$in" "$work/original.pdb"
ln -s ala_gly.pdb "$work/link.pdb"
printf '%s\n' "$in" >"$work/list.txt"
no_temporary() { [[ -z "$(find "$work" -name '.pairscore-output.*')" ]]; }
unchanged() { cmp -s "$in" "$work/original.pdb" && cmp -s "$work/list.txt" <(printf '%s\n' "$in"); }

# Each output that names an input, as a file, through a link, or as what a
# glob made of the command line: status 1, the reason, and nothing written.
while IFS='|' read -r name command; do
  eval "$command" >"$work/out" 2>"$work/err"
  status=$?
  check "$name: status 1" test $status = 1
  check "$name: says so" grep -q 'is the input' "$work/err"
  check "$name: the input as it was, no temporary file" eval 'unchanged && no_temporary'
done <<CASES
pairscore-table -o INPUT|"$programs/pairscore-table" -o "$in" "$in"
pairscore-table -o through a link|"$programs/pairscore-table" -o "$work/link.pdb" "$in"
pairscore-table -o a glob that is also the inputs|"$programs/pairscore-table" $work/*_*.pdb -o $work/*_*.pdb
pairscore-table -o the list|"$programs/pairscore-table" -o "$work/list.txt" -l "$work/list.txt"
pairscore-table -o an input named in the list|"$programs/pairscore-table" -o "$in" -l "$work/list.txt"
pairscore-residues -o INPUT|"$programs/pairscore-residues" -o "$in" "$in"
pairscore-interface -o INPUT|"$programs/pairscore-interface" -o "$in" "$in"
pairscore-interface --residues INPUT|"$programs/pairscore-interface" --residues "$work/link.pdb" "$in"
pairscore-count -o INPUT|"$programs/pairscore-count" -o "$in" "$in"
pairscore-count -o the kind map|cp data/amino.dat "$work/kinds" && "$programs/pairscore-count" -k "$work/kinds" -o "$work/kinds" "$in"
CASES
# A tool given no structure and no list says how to call it (status 1), and
# pairscore-residues reads lists as the other tools do.
for tool in pairscore-table pairscore-residues pairscore-interface pairscore-count; do
  "$programs/$tool" >"$work/out" 2>"$work/err"
  check "$tool with no structure: status 1, its usage, nothing on standard output" \
    test $? = 1 -a ! -s "$work/out" -a "$(head -1 "$work/err")" = "Usage: $tool [options] FILE..."
done
printf '%s\n' examples/native.pdb "$in" | "$programs/pairscore-residues" -l - >"$work/listed.tsv"
"$programs/pairscore-residues" examples/native.pdb "$in" >"$work/named.tsv"
check "pairscore-residues -l -: the table of the files named" cmp -s "$work/listed.tsv" "$work/named.tsv"

# The potential's files are inputs too: a table written over one would make every later run fail.
mkdir "$work/potential"
cp data/ranking/* "$work/potential/"
cp -r "$work/potential" "$work/potential.orig"
for file in kivex.1 amino.dat residue-stats.txt form.txt burial-counts.txt; do
  for tool in pairscore-table pairscore-residues pairscore-interface; do
    DATADIR="$work/potential" "$programs/$tool" -o "$work/potential/$file" "$in" >/dev/null 2>"$work/err"
    check "$tool -o the potential's $file: status 1, and it says so" test $? = 1 -a -n "$(grep 'is the input' "$work/err")"
  done
done
check "the potential as it was" diff -r "$work/potential" "$work/potential.orig"

# Two outputs that are one file however they are spelled: a folder with and
# without its slash, a file not there yet by another path.
mkdir "$work/d" "$work/d2"
cp "$in" "$work/a.pdb"
cp "$in" "$work/a.pdb.svg"
"$programs/pairscore-residues" --energy --write-structure "$work/d" --plot "$work/d/" "$work/a.pdb" "$work/a.pdb.svg" \
  >/dev/null 2>"$work/err"
check "--write-structure d --plot d/ with inputs a.pdb and a.pdb.svg: status 1" test $? = 1 -a \
  -n "$(grep 'two outputs would be' "$work/err")" -a -z "$(ls "$work/d")"
"$programs/pairscore-residues" --energy -o "$work/d2/x.tsv" --pairs "$work/d2/../d2/./x.tsv" "$in" >/dev/null 2>"$work/err"
check "-o d2/x.tsv --pairs d2/../d2/./x.tsv: status 1" test $? = 1 -a -n "$(grep 'two outputs would be' "$work/err")"

"$programs/pairscore-interface" -o "$work/rows" --residues "$work/rows" "$in" 2>"$work/err"
check "two outputs of one name: status 1" test $? = 1
"$programs/pairscore-residues" -o "$work/twice.pdb" --write-structure "$work/twice.pdb" "$in" 2>"$work/err"
check "the table and the coloured structure into one file: status 1, the reason" test $? = 1 -a \
  "$(head -1 "$work/err")" = "pairscore-residues: two outputs would be $work/twice.pdb; the outputs go to different files"

# An output through a link writes the link's target; the link stays.
echo old >"$work/target.tsv"
chmod 640 "$work/target.tsv"
ln -s target.tsv "$work/table_link.tsv"
mkdir "$work/elsewhere"
ln -s ../target.tsv "$work/elsewhere/link.tsv"
"$programs/pairscore-table" -o "$work/table_link.tsv" "$in"
check "a link as -o: the target holds the table" grep -q "^$in	ok	" "$work/target.tsv"
check "and the link is still a link to it" test -L "$work/table_link.tsv" -a "$(readlink "$work/table_link.tsv")" = target.tsv
check "the target keeps its mode" test "$(stat -c %a "$work/target.tsv")" = 640
"$programs/pairscore-residues" -o "$work/elsewhere/link.tsv" "$in"
check "a relative link in another folder: its target written" test -L "$work/elsewhere/link.tsv" -a \
  "$(head -1 "$work/target.tsv" | cut -f1)" = file -a "$(ls -A "$work/elsewhere")" = link.tsv
ln -s missing.tsv "$work/dangling.tsv"
"$programs/pairscore-table" -o "$work/dangling.tsv" "$in"
check "a link to a file not there yet: the file made where it points" test -L "$work/dangling.tsv" -a -s "$work/missing.tsv"
ln -s loop_a "$work/loop_b"; ln -s loop_b "$work/loop_a"
"$programs/pairscore-table" -o "$work/loop_a" "$in" 2>"$work/err"
check "a loop of links: status 3 and the reason" test $? = 3 -a "$(cat "$work/err")" = \
  "pairscore-table: cannot write $work/loop_a: Too many levels of symbolic links"

mkdir "$work/c"
# A signal while two or three outputs are open (they are created before a
# list is read, here from a pipe that has not been written yet).
for signal in TERM INT HUP; do
  while IFS='|' read -r name command; do
    rm -f "$work/fifo" && mkfifo "$work/fifo"
    eval "exec $command" &
    pid=$!
    for _ in $(seq 100); do [[ $(find "$work" -name '.pairscore-output.*' | wc -l) -ge 2 ]] && break; sleep 0.05; done
    check "$name: the outputs' temporary files are there before SIG$signal" \
      test "$(find "$work" -name '.pairscore-output.*' | wc -l)" -ge 2
    kill -s $signal $pid
    wait $pid
    check "$name: SIG$signal removes every one of them" no_temporary
  done <<CASES
pairscore-interface -o and --residues|env --default-signal "$programs/pairscore-interface" -o "$work/a.tsv" --residues "$work/b.tsv" -l "$work/fifo" 2>/dev/null
pairscore-count -o and --residue-stats|env --default-signal "$programs/pairscore-count" -o "$work/c/kivex.1" --residue-stats -l "$work/fifo" 2>/dev/null
CASES
done 2>/dev/null

# A full disk is named, whatever the output.
if [[ -w /dev/full ]]; then
  while IFS='|' read -r name command; do
    eval "$command" >/dev/null 2>"$work/err"
    status=$?
    check "$name: status 3, no space (status $status, said: $(tr '\n' '|' <"$work/err"))" \
      test $status = 3 -a "$(grep -c 'No space left on device' "$work/err")" = 1
  done <<CASES
pairscore-table -o|"$programs/pairscore-table" -o /dev/full examples/native.pdb
pairscore-table to standard output|"$programs/pairscore-table" examples/native.pdb >/dev/full
pairscore-residues -o|"$programs/pairscore-residues" -o /dev/full examples/native.pdb
pairscore-residues --plot|"$programs/pairscore-residues" --plot /dev/full examples/native.pdb
pairscore-residues --write-structure|"$programs/pairscore-residues" --write-structure /dev/full examples/native.pdb
pairscore-interface -o|"$programs/pairscore-interface" -o /dev/full $d/three_chains.pdb
pairscore-interface --residues|"$programs/pairscore-interface" --residues /dev/full $d/three_chains.pdb
pairscore-count -o|"$programs/pairscore-count" -o /dev/full examples/native.pdb
pairscore|"$programs/pairscore" examples/*.pdb >/dev/full
CASES
fi
finish
