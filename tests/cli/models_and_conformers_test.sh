#!/usr/bin/env bash
# Everyday layouts of real files, in all three tools: only the first model is
# read, one conformer of each position (the first alternate-location indicator
# met there), and a file from which no residue is read is refused with a
# warning and status 2 instead of scoring 0.
#   usage: models_and_conformers_test.sh PAIRSCORE PAIRSCORE_COUNT PAIRSCORE_RESIDUES SOURCE_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
pairscore=$(readlink -f "$1")
count=$(readlink -f "$2")
residues=$(readlink -f "$3")
cd "$4" || exit 1
export DATADIR=data
total_of() { "$pairscore" "$1" | awk '{ print $NF }'; }
# What a reader of one model and one conformer keeps, written independently:
# lines up to the first ENDMDL, and of the ATOM lines with an indicator in
# column 17 those that carry the first indicator of their columns 22-27.
one_conformer() {
  awk '/^ENDMDL/ { exit }
       /^ATOM/ { alt = substr($0, 17, 1)
                 if (alt != " " && alt != "") { pos = substr($0, 22, 6)
                   if (!(pos in chosen)) chosen[pos] = alt; else if (chosen[pos] != alt) next } }
       { print }' "$1"
}

d=tests/data
for f in $d/nmr_two_models.pdb $d/altloc_conformers.pdb $d/microheterogeneity.pdb $d/alternates_far_apart.pdb examples/1ejg.pdb; do
  b=$(basename "$f" .pdb)
  one_conformer "$f" >"$work/$b.one.pdb"
  check "$b: fewer lines kept" test "$(wc -l <"$work/$b.one.pdb")" -lt "$(wc -l <"$f")"
  check "$b: pairscore scores the first model's one conformer" test "$(total_of "$f")" = "$(total_of "$work/$b.one.pdb")"
  "$pairscore" -V "$f" 2>"$work/all.err" >/dev/null
  "$pairscore" -V "$work/$b.one.pdb" 2>"$work/one.err" >/dev/null
  check "$b: -V reports the same residues, atoms and contacts" cmp -s "$work/all.err" "$work/one.err"
  "$residues" "$f" | cut -f2- >"$work/all.res"
  "$residues" "$work/$b.one.pdb" | cut -f2- >"$work/one.res"
  check "$b: pairscore-residues lists each residue once" cmp -s "$work/all.res" "$work/one.res"
  "$count" "$f" >"$work/all.counts" 2>/dev/null
  "$count" "$work/$b.one.pdb" >"$work/one.counts" 2>/dev/null
  check "$b: pairscore-count counts the same pairs" cmp -s "$work/all.counts" "$work/one.counts"
done

"$pairscore" -V $d/microheterogeneity.pdb 2>"$work/err" >/dev/null
check "microheterogeneity: PRO 22 is read, SER 22 is not a residue of its own" grep -q '^number of residues: 3$' "$work/err"
check "microheterogeneity: no close contacts between the two residue names" test "$(grep -c 'too close' "$work/err")" = 0
"$pairscore" -V $d/alternates_far_apart.pdb 2>"$work/err" >/dev/null
check "alternates listed far apart begin no further residue" grep -q '^number of residues: 3$' "$work/err"

# Files from which no residue is read, or no protein atom, among readable ones.
n=$d/no_atoms
"$pairscore" $d/ala_gly.pdb $n/empty.pdb $n/notes.txt $d/gly_ala.pdb $n/header_only.pdb $n/hetatm_only.pdb \
  $n/empty_first_model.pdb $n/no_atom_site_rows.cif $d/dna_only.pdb $n/waters_as_atom.pdb $n/nan_coordinates.pdb \
  $n/atomic_lines.pdb >"$work/out" 2>"$work/err"
check "nothing to score: status 2" test $? = 2
check "nothing to score: no line; the other files in order" test "$(cut -d' ' -f1 "$work/out" | tr '\n' ' ')" = \
  "$d/ala_gly.pdb $d/gly_ala.pdb "
{ printf 'Warning, no ATOM records in file: %s\n' $n/empty.pdb $n/notes.txt $n/header_only.pdb $n/hetatm_only.pdb \
    $n/empty_first_model.pdb $n/no_atom_site_rows.cif
  printf 'Warning, no protein atoms in file: %s\n' $d/dna_only.pdb $n/waters_as_atom.pdb $n/nan_coordinates.pdb \
    $n/atomic_lines.pdb; } >"$work/want"
check "nothing to score: one warning each, in order (DNA alone, waters as ATOM, coordinates not numbers, ATOMIC lines)" \
  cmp -s "$work/want" "$work/err"
"$pairscore" -V $n/empty.pdb $d/ala_gly.pdb >/dev/null 2>"$work/err"
check "-V: the warning takes the place of the counts" test "$(grep -v -e '^reading file' -e '^nkind' -e '^Unrec' "$work/err")" = \
  "Warning, no ATOM records in file: $n/empty.pdb
number of residues: 2
number of atoms: 2"
gzip -c $n/header_only.pdb >"$work/header_only.pdb.gz"
"$pairscore" "$work/header_only.pdb.gz" 2>"$work/err"
check "gzipped, the same" test $? = 2 -a "$(cat "$work/err")" = "Warning, no ATOM records in file: $work/header_only.pdb.gz"
"$pairscore" -o $n/notes.txt $d/ala_gly.pdb >"$work/out" 2>"$work/err"
check "'pairscore -o notes.txt model.pdb' no longer scores notes.txt" test $? = 2 -a "$(cut -d' ' -f1 "$work/out")" = $d/ala_gly.pdb \
  -a "$(cat "$work/err")" = "pairscore: warning: ignoring the unknown option '-o' (the options are -V and -nosym)
Warning, no ATOM records in file: $n/notes.txt"
"$residues" $n/empty.pdb $d/ala_gly.pdb >"$work/out" 2>"$work/err"
check "pairscore-residues: the warning, status 2, the file skipped" test $? = 2 -a "$(cat "$work/err")" = \
  "Warning, no ATOM records in file: $n/empty.pdb" -a "$(grep -c "^$n/" "$work/out")" = 0
"$count" $n/notes.txt $d/ala_gly.pdb >"$work/out" 2>"$work/err"
check "pairscore-count: the warning, status 2, the counts of the rest" test $? = 2 -a "$(head -1 "$work/err")" = \
  "Warning, no ATOM records in file: $n/notes.txt" -a -s "$work/out"
"$count" $d/ala_gly.pdb >"$work/alone" 2>/dev/null
"$count" $d/dna_only.pdb $d/ala_gly.pdb $n/nan_coordinates.pdb >"$work/out" 2>"$work/err"
check "pairscore-count: files with no protein atom are skipped with their warning" test $? = 2 -a \
  "$(grep -c '^Warning, no protein atoms in file: ' "$work/err")" = 2
check "and count nothing" cmp -s "$work/alone" "$work/out"
"$residues" $n/waters_as_atom.pdb >"$work/out" 2>"$work/err"
check "pairscore-residues: no rows for a file of waters written as ATOM" test $? = 2 -a "$(wc -l <"$work/out")" = 1 -a \
  "$(cat "$work/err")" = "Warning, no protein atoms in file: $n/waters_as_atom.pdb"

finish
