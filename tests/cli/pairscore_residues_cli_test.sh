#!/usr/bin/env bash
# pairscore-residues end to end: the table, its header and exit statuses, and
# on real files the energies adding up to pairscore's total.
#   usage: pairscore_residues_cli_test.sh PAIRSCORE_RESIDUES DATA_DIR PAIRSCORE_TABLE PYTHON SOURCE_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
residues=$(readlink -f "$1")
table=$(readlink -f "$3")
python=$4
source_dir=$(readlink -f "$5")
cd "$2" || exit 1
tab=$'\t'
DATADIR=potential "$residues" close_contact.pdb missing.pdb >"$work/out" 2>"$work/err"
check "an unreadable file: status 2 and the warning" test $? = 2 -a "$(cat "$work/err")" = "Warning, Fail to open file: missing.pdb"
check "a header and one line per residue, z-scores and quality - without statistics" test "$(cat "$work/out")" = "file${tab}chain${tab}residue${tab}insertion${tab}name${tab}energy${tab}zscore${tab}model${tab}near_het${tab}quality
close_contact.pdb${tab}A${tab}1${tab}${tab}ALA${tab}-0.031007937155663967${tab}-${tab}1${tab}no${tab}-
close_contact.pdb${tab}A${tab}2${tab}${tab}GLY${tab}-0.03180882055312395${tab}-${tab}1${tab}no${tab}-
close_contact.pdb${tab}A${tab}3${tab}${tab}ALA${tab}-0.03512008301913738${tab}-${tab}1${tab}no${tab}-
close_contact.pdb${tab}A${tab}102${tab}${tab}HOH${tab}0${tab}-${tab}1${tab}no${tab}-"
DATADIR=potential "$residues" -o "$work/table" --nosym ala_gly.pdb
check "-o writes the table; --nosym keeps the orders apart" test "$(tail -1 "$work/table" | cut -f6)" = 0.0014961165143176913
check "--help" grep -q '^Usage: pairscore-residues' <("$residues" --help)
check "--version names the tool and the form of the potential" test "$(DATADIR=potential "$residues" --version)" = \
  "pairscore-residues $("$residues" --version | head -1 | cut -d' ' -f2)
potential form in potential: classic"
"$residues" --bogus 2>/dev/null
check "an unknown option: status 1" test $? = 1
"$residues" -nosym ala_gly.pdb 2>"$work/err"
check "an unknown option is named, inside a group of short options too" test $? = 1 -a "$(head -1 "$work/err")" = \
  "pairscore-residues: unknown option -nosym"
env DATADIR=nowhere "$residues" ala_gly.pdb >/dev/null 2>&1
check "missing data files: status 1" test $? = 1

# The energies are written with the digits that read back to the same double,
# so that a structure's residues add up to its total (that of pairscore-table,
# which is pairscore's), up to the rounding of another order of summation.
real=("$source_dir"/examples/*.pdb)
for set in decoys-small realworld; do
  [[ -d "$source_dir/../shared/structures/$set" ]] && real+=("$source_dir/../shared/structures/$set"/*)
done
# So do the residue pairs of --pairs, a residue's own terms (burial) among
# them for the potential with terms.
for datadir in "$source_dir/data" "$source_dir/data/refined" "$source_dir/data/ranking"; do
  DATADIR=$datadir "$residues" --pairs "$work/pairs" "${real[@]}" >"$work/residues" 2>/dev/null
  DATADIR=$datadir "$table" "${real[@]}" >"$work/totals" 2>/dev/null
  for what in residues pairs; do
    "$python" - "$work/$what" "$work/totals" >"$work/sums" <<'PY'
import csv, sys
from collections import defaultdict
sums, magnitudes = defaultdict(float), defaultdict(float)
for row in csv.DictReader(open(sys.argv[1], newline=""), delimiter="\t"):
    sums[row["file"]] += float(row["energy"])
    magnitudes[row["file"]] += abs(float(row["energy"]))
for row in csv.DictReader(open(sys.argv[2], newline=""), delimiter="\t"):
    if row["status"] == "ok":
        total = float(row["total"])
        close = abs(sums[row["file"]] - total) <= 1e-12 * magnitudes[row["file"]] + 1e-300
        print(row["file"], "adds up" if close else "off by %g" % (sums[row["file"]] - total), "%f %f" % (sums[row["file"]], total))
PY
    check "$(basename "$datadir"): real files' $what energies add up to the total" test -s "$work/sums" -a \
      -z "$(grep -v ' adds up ' "$work/sums")" || grep -v ' adds up ' "$work/sums" | head -3
    check "$(basename "$datadir"): $what: and to the six decimals pairscore prints" \
      test -z "$(awk '$(NF - 1) != $NF' "$work/sums")" || awk '$(NF - 1) != $NF' "$work/sums" | head -3
  done
  diagonal=$(tail -n +2 "$work/pairs" | awk -F'\t' '$3 == $7 && $4 == $8 && $5 == $9' | wc -l)
  check "$(basename "$datadir"): a residue with itself only with terms" \
    test "$([[ $datadir == */ranking ]] && echo yes || echo no)" = "$([[ $diagonal -gt 0 ]] && echo yes || echo no)"
done

# near_het: the residue within 5 A of a zinc ion, not the one next to a water;
# (the mmCIF reading: residue_colouring_test.sh).
near=$(tail -n +2 <(DATADIR=potential "$residues" near_hetero.pdb) | cut -f9 | tr '\n' ' ')
check "near_het: the residue next to a metal, not the one next to a water" test "$near" = "yes no no no "
check "--pairs: a header" test "$(head -1 "$work/pairs")" = \
  "file${tab}model${tab}chain_a${tab}residue_a${tab}insertion_a${tab}name_a${tab}chain_b${tab}residue_b${tab}insertion_b${tab}name_b${tab}energy${tab}contacts"
"$residues" --range 2,1 ala_gly.pdb >/dev/null 2>"$work/err"
check "--range LO,HI wants LO below HI: status 1" test $? = 1 -a -s "$work/err"
"$residues" --pymol "$work/x.pml" ala_gly.pdb >/dev/null 2>"$work/err"
check "--pymol without --write-structure: status 1" test $? = 1 -a -s "$work/err"
finish
