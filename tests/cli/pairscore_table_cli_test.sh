#!/usr/bin/env bash
# pairscore-table end to end: a row for every input, each column on a fixture
# that shows it, the totals exactly pairscore's, and the table read back with
# Python's csv module, names with a blank or a tab included.
#   usage: pairscore_table_cli_test.sh PAIRSCORE_TABLE PAIRSCORE PYTHON SOURCE_DIR PDB_TO_MMCIF
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
table=$(readlink -f "$1")
pairscore=$(readlink -f "$2")
python=$3
converter=$5
in_source_tree "$4"
cp $d/ala_gly.pdb "$work/with blank.pdb"
cp $d/ala_gly.pdb "$work/with"$'\t'"tab.pdb"
files=($d/table/truncated_side_chain.pdb $d/table/selenomethionine.pdb $d/nmr_two_models.pdb $d/altloc_conformers.pdb
       $d/table/ca_only.pdb missing.pdb $d/no_atoms/empty.pdb $d/no_atoms/hetatm_only.pdb $d/dna_only.pdb
       $d/no_atoms/nan_coordinates.pdb "$work/with blank.pdb" "$work/with"$'\t'"tab.pdb")
"$table" "${files[@]}" >"$work/table" 2>"$work/err"
check "unreadable and empty files: status 2" test $? = 2
check "their warnings" test "$(cat "$work/err")" = "Warning, Fail to open file: missing.pdb
Warning, no ATOM records in file: $d/no_atoms/empty.pdb
Warning, no ATOM records in file: $d/no_atoms/hetatm_only.pdb
Warning, no protein atoms in file: $d/dna_only.pdb
Warning, no protein atoms in file: $d/no_atoms/nan_coordinates.pdb"

# column NAME FILE: the value of a column in a file's row, read as a TSV reader reads it.
cat >"$work/read.py" <<'PY'
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline=""), delimiter="\t"))
print(len(rows))
for row in rows:
    print("\x1f".join([row["file"]] + [row[c] for c in sys.argv[2:]]))
PY
column() {
  "$python" "$work/read.py" "$work/table" "$2" | awk -F$'\x1f' -v f="$1" 'NR > 1 && $1 == f { print $2 }'
}
check "one row per input, read back whole by a TSV reader" test "$("$python" "$work/read.py" "$work/table" | head -1)" = ${#files[@]}
check "a name with a tab is one field, quoted" grep -q $'^"'"$work/with"$'\ttab.pdb"\tok\t' "$work/table"
check "a name with a blank is kept as it is" test "$(column "$work/with blank.pdb" status)" = ok
while IFS='|' read -r file name want; do
  check "$(basename "$file"): $name is $want" test "$(column "$file" "$name")" = "$want"
done <<ROWS
$d/table/truncated_side_chain.pdb|atoms_missing|3
$d/table/truncated_side_chain.pdb|residues_scored|5
$d/table/selenomethionine.pdb|not_scored|MSE:1,HOH:2
$d/table/selenomethionine.pdb|residues|4
$d/nmr_two_models.pdb|models|2
$d/nmr_two_models.pdb|residues|3
$d/altloc_conformers.pdb|alternates_skipped|29
$d/table/ca_only.pdb|atoms|10
$d/table/ca_only.pdb|atoms_missing|73
missing.pdb|status|unreadable
missing.pdb|total|
$d/no_atoms/empty.pdb|status|no-atoms
$d/no_atoms/hetatm_only.pdb|not_scored|HOH:3
$d/dna_only.pdb|status|no-atoms
$d/dna_only.pdb|not_scored|DA:2
$d/dna_only.pdb|residues|2
$d/dna_only.pdb|residues_scored|0
$d/dna_only.pdb|energy_per_residue|
$d/dna_only.pdb|total|
$d/no_atoms/nan_coordinates.pdb|status|no-atoms
$d/no_atoms/nan_coordinates.pdb|atoms|0
$d/no_atoms/nan_coordinates.pdb|total|
$d/altloc_conformers.pdb|not_scored|-
ROWS

# The totals are pairscore's, to the bit: each reads back to the double whose
# %f pairscore prints, and per residue is the total over the residues scored.
cat >"$work/totals.py" <<'PY'
import csv, sys
for row in csv.DictReader(open(sys.argv[1], newline=""), delimiter="\t"):
    if row["status"] == "ok":
        total = float(row["total"])
        if row["energy_per_residue"]:
            assert float(row["energy_per_residue"]) == total / int(row["residues_scored"]), row
        print("%s %f" % (row["file"], total))
PY
ok_files=()
for f in "${files[@]}"; do [[ -s "$f" && "$f" != *hetatm_only* ]] && ok_files+=("$f"); done
"$pairscore" "${ok_files[@]}" >"$work/want" 2>/dev/null
"$python" "$work/totals.py" "$work/table" >"$work/got"
check "the totals are pairscore's" cmp -s "$work/want" "$work/got"
"$table" --nosym $d/gly_ala.pdb | "$python" -c 'import csv, sys; print("%f" % float(list(csv.DictReader(sys.stdin, delimiter="\t"))[0]["total"]))' >"$work/got"
check "--nosym as pairscore -nosym" test "$(cat "$work/got")" = "$("$pairscore" -nosym $d/gly_ala.pdb | cut -d' ' -f2)"
printf '%s\n' $d/ala_gly.pdb $d/gly_ala.pdb | "$table" -l - -o "$work/listed"
check "-l and -o" test "$(wc -l <"$work/listed")" = 3
check "--help" grep -q '^Usage: pairscore-table' <("$table" --help)
check "--version" test "$("$table" --version | head -1 | cut -d' ' -f1)" = pairscore-table
# The same rows from the mmCIF and gzipped forms of the same atoms (models and HETATM residues included).
if [[ -x "$converter" ]]; then
  for f in $d/nmr_two_models.pdb $d/table/selenomethionine.pdb $d/altloc_conformers.pdb; do
    b=$(basename "$f" .pdb)
    # The converter refuses junk in the charge columns (79-80), which pairscore never reads.
    sed -E 's/^((ATOM  |HETATM).{72}).*/\1/' "$f" >"$work/$b.pdb"
    "$converter" "$work/$b.pdb" "$work/$b.cif" && gzip -c "$f" >"$work/$b.pdb.gz"
    "$table" "$f" "$work/$b.cif" "$work/$b.pdb.gz" | tail -n +2 | cut -f2- >"$work/forms"
    check "$b: the mmCIF and gzip rows equal the PDB text's" test "$(sort -u "$work/forms" | wc -l)" = 1
  done
else
  echo "note: no mmCIF converter built; the mmCIF rows are not compared"
fi

# --aliases reads the names of simulation packages and selenomethionine as the
# standard residues: the same row as the file renamed by hand.
md=$d/md_style_names.pdb
sed -E -e 's/^HETATM(.{11})MSE/ATOM  \1MET/' -e 's/^(.{12})SE  (.)MET/\1 SD \2MET/' -e 's/^(.{12}) CD (.)ILE/\1 CD1\2ILE/' \
  -e 's/^(.{17})(HIE|HID|HIP|HSP)/\1HIS/' -e 's/^(.{17})(CYX|CYM)/\1CYS/' -e 's/^(.{17})ASH/\1ASP/' \
  -e 's/^(.{17})GLH/\1GLU/' -e 's/^(.{17})LYN/\1LYS/' "$md" >"$work/renamed.pdb"
"$table" --aliases "$md" | tail -1 | cut -f2-13 >"$work/aliased"
"$table" "$work/renamed.pdb" | tail -1 | cut -f2-13 >"$work/by_hand"
check "--aliases: the row of the file renamed by hand" cmp -s "$work/aliased" "$work/by_hand"
check "--aliases: how many residues were read through an alias (17 by their name, 5 ILE by their CD)" test "$("$table" --aliases "$md" | tail -1 | cut -f14)" = 22
check "without it the residues_aliased column holds -" test "$("$table" "$md" | tail -1 | cut -f14)" = -
check "and the aliases are not scored" test "$("$table" "$md" | tail -1 | cut -f10)" = "GLH:5,LYN:5,ASH:2,CYX:1,CYM:1,HIE:1,MSE:2"

# z-scores: the total against natives of its length, from the potential's
# residue statistics; "-" without them, and a clear stop for statistics of
# another potential.
cat >"$work/zscore.py" <<'PY'
import csv, sys
stats = {}
for line in open(sys.argv[2]):
    words = line.split()
    if words and words[0] == "total":
        a, b, c = float(words[2]), float(words[4]), float(words[6])
for row in csv.DictReader(open(sys.argv[1], newline=""), delimiter="\t"):
    n, total = int(row["residues_scored"]), float(row["total"])
    want = (total - (a + b * n)) / (c * n)
    print("ok" if abs(float(row["zscore"]) - want) <= 1e-12 * abs(want) else "off %s %s" % (row["zscore"], want))
PY
"$table" examples/native.pdb examples/1ejg.pdb >"$work/z"
check "zscore: (total - (a + b N)) / (c N) of the statistics" test "$("$python" "$work/zscore.py" "$work/z" data/residue-stats.txt | sort -u)" = ok
check "zscore without statistics: -" test "$(DATADIR=tests/data/potential "$table" $d/ala_gly.pdb | tail -1 | cut -f12)" = -
check "zscore with --nosym: - (the statistics are the pooled potential's)" test "$("$table" --nosym examples/native.pdb | tail -1 | cut -f12)" = -
mkdir "$work/other"
cp data/amino.dat data/residue-stats.txt "$work/other/"
sed '2s/^\([0-9]*\)/1\1/' data/kivex.1 >"$work/other/kivex.1"
DATADIR="$work/other" "$table" examples/native.pdb >/dev/null 2>"$work/err"
check "statistics of another pair-count file: status 1 and why" test $? = 1 -a \
  -n "$(grep "^Error, bad residue statistics $work/other/residue-stats.txt: they belong to another pair-count file" "$work/err")"

# A potential with terms: the total is the pair table's part and each term's,
# added in that order, to the bit; without terms their columns hold -.
DATADIR=data/ranking "$table" examples/*.pdb >"$work/ranked"
check "terms: total = ((pair + burial) + orientation) + local, to the bit" "$python" -c '
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1]), delimiter="\t"))
assert len(rows) == 4
for r in rows:
    assert float(r["total"]) == ((float(r["pair"]) + float(r["burial"])) + float(r["orientation"])) + float(r["local"])
' "$work/ranked"
check "terms: the form names them" grep -q $'\tmin-separation=2;max-distance=12;pseudocount=1;burial-weight=2.5;orientation-weight=10;local-weight=28\t' "$work/ranked"
check "no terms: their columns -" test "$("$table" examples/native.pdb | tail -1 | cut -f17-19)" = "-	-	-"
check "no terms: pair is the total" test "$("$table" examples/native.pdb | tail -1 | cut -f3)" = \
  "$("$table" examples/native.pdb | tail -1 | cut -f16)"

# A file over the size limit gets its row and its reason, and the table goes on.
PAIRSCORE_MAX_FILE_SIZE=1G "$table" --max-file-size 2k examples/native.pdb $d/ala_gly.pdb >"$work/out" 2>"$work/err"
check "--max-file-size (over the environment's): the large file unreadable, the next scored" test $? = 2 -a \
  "$(tail -n +2 "$work/out" | cut -f2 | tr '\n' ' ')" = "unreadable ok " -a "$(cat "$work/err")" = \
  "Warning, cannot read file: examples/native.pdb: too large: more than 2048 bytes (2K; PAIRSCORE_MAX_FILE_SIZE sets the limit)"
PAIRSCORE_MAX_FILE_SIZE=2k "$table" examples/native.pdb >"$work/out" 2>/dev/null
check "PAIRSCORE_MAX_FILE_SIZE alone" test "$(tail -1 "$work/out" | cut -f2)" = unreadable
"$table" --max-file-size 4X $d/ala_gly.pdb >/dev/null 2>"$work/err"
check "a size that is not one: status 1" test $? = 1 -a "$(head -1 "$work/err")" = \
  "pairscore-table: --max-file-size wants a size such as 4G or 100000000, not '4X'"

"$table" --bogus 2>/dev/null
check "an unknown option: status 1" test $? = 1
mkfifo "$work/fifo"
timeout 10 "$table" -l "$work/fifo" -o "$work/no/such/dir/out" 2>"$work/err"
check "an output that cannot be created, with the list on a pipe nobody writes: status 3 at once" test $? = 3
if [[ -w /dev/full ]]; then
  "$table" -o /dev/full $d/ala_gly.pdb 2>"$work/err"
  check "an output that cannot be written: status 3, as pairscore" test $? = 3 -a \
    "$(cat "$work/err")" = "pairscore-table: cannot write /dev/full: No space left on device"
fi
finish
