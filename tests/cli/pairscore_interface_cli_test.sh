#!/usr/bin/env bash
# pairscore-interface end to end, and every model of a file in all the tools
# that read them: the rows of the PDB text, its mmCIF and its gzipped forms
# alike, each model with its own conformers.
#   usage: pairscore_interface_cli_test.sh PROGRAM_DIR PYTHON SOURCE_DIR PDB_TO_MMCIF
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs=$(readlink -f "$1")
python=$2
cd "$3" || exit 1
converter=$4
interface=$programs/pairscore-interface
export DATADIR=data
d=tests/data
three=$d/three_chains.pdb

"$interface" $three >"$work/out" 2>"$work/err"
check "three chains: status 0, no message" test $? = 0 -a ! -s "$work/err"
check "a header and a row for each pair of chains in contact" test "$(cut -f1-4 "$work/out")" = "file	model	side_a	side_b
$three	1	A	B
$three	1	A	C
$three	1	B	C"
"$interface" -g A,B:C -g C:A $three | tail -n +2 >"$work/groups"
check "groups merge chains" test "$(cut -f3,4 "$work/groups" | head -1)" = "A,B	C"
check "the contacts of merged chains add up" test "$(sed -n 2p "$work/groups" | cut -f6)" -lt "$(head -1 "$work/groups" | cut -f6)" -a \
  "$(head -1 "$work/groups" | cut -f6)" = "$(( $(awk -F'\t' '$3 == "A" && $4 == "C" { print $6 }' "$work/out") + \
                                              $(awk -F'\t' '$3 == "B" && $4 == "C" { print $6 }' "$work/out") ))"
"$interface" -g A:D -g A:B $three >"$work/out" 2>"$work/err"
check "a chain the structure lacks: status 2, a warning naming it, the row skipped" test $? = 2 -a \
  "$(cat "$work/err")" = "pairscore-interface: warning: $three (model 1) has no chain D; no row for -g A:D" -a \
  "$(tail -n +2 "$work/out" | cut -f3,4)" = "A	B"
"$interface" -g A:A $three 2>"$work/err"
check "a chain on both sides: status 1" test $? = 1 -a "$(head -1 "$work/err")" = "pairscore-interface: -g A:A: chain A is named twice"
"$interface" --models some $three 2>/dev/null
check "--models wants first or all" test $? = 1

# The residues' interface energies add up to their row's, side by side.
"$interface" -g A:B,C --residues "$work/residues" -o "$work/rows" $three
check "--residues: a header, and the residues of the sides" test "$(head -1 "$work/residues")" = \
  "file	model	interface	side	chain	residue	insertion	name	energy" -a "$(tail -n +2 "$work/residues" | wc -l)" = 127
cat >"$work/sums.py" <<'PY'
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline=""), delimiter="\t"))
residues = list(csv.DictReader(open(sys.argv[2], newline=""), delimiter="\t"))
energy = float(rows[0]["energy"])
total = sum(float(r["energy"]) for r in residues)
half_a = sum(float(r["energy"]) for r in residues if r["side"] == "A")
print("ok" if abs(total - energy) <= 1e-12 * abs(energy) and abs(2 * half_a - energy) <= 1e-12 * abs(energy) else
      "off: %r %r %r" % (energy, total, half_a))
PY
check "--residues: the residues' energies add up to the row's, half on each side" test \
  "$("$python" "$work/sums.py" "$work/rows" "$work/residues")" = ok
# --contacts-only: as many residues as the row counts with a contact, from
# -g and from the pass over every pair of chains alike.
for groups in "-g A:B,C" ""; do
  # shellcheck disable=SC2086
  "$interface" $groups --residues "$work/contact_residues" --contacts-only -o "$work/contact_rows" $three
  want=$(tail -n +2 "$work/contact_rows" | awk -F'\t' '{n += $7 + $8} END {print n}')
  check "--contacts-only ${groups:-(chains)}: only the residues with a contact" \
    test "$(tail -n +2 "$work/contact_residues" | wc -l)" = "$want" -a "$want" -gt 0 -a "$want" -lt 127
done
"$interface" --contacts-only $three >/dev/null 2>&1
check "--contacts-only without --residues: status 1" test $? = 1

# Every model: the same rows from the PDB text, the mmCIF and the gzip of a
# file of three models, whose alternates are chosen model by model.
models=$d/models_with_alternates.pdb
forms=("$models")
gzip -c "$models" >"$work/models.pdb.gz"
forms+=("$work/models.pdb.gz")
if [[ -x "$converter" ]]; then
  "$converter" "$models" "$work/models.cif" && forms+=("$work/models.cif")
  gzip -c "$work/models.cif" >"$work/models.cif.gz" && forms+=("$work/models.cif.gz")
else
  echo "note: no mmCIF converter built; the mmCIF forms are not compared"
fi
for tool in pairscore-table pairscore-residues pairscore-interface; do
  "$programs/$tool" --models all "$models" | tail -n +2 | cut -f2- >"$work/want"
  for form in "${forms[@]:1}"; do
    "$programs/$tool" --models all "$form" | tail -n +2 | cut -f2- >"$work/got"
    check "$tool --models all: $(basename "$form") gives the rows of the PDB text" cmp -s "$work/want" "$work/got"
  done
done
check "pairscore-table: a row per model, with its number" test "$("$programs/pairscore-table" --models all "$models" |
  awk -F'\t' 'NR > 1 { print $15 }' | tr '\n' ' ')" = "3 5 9 "
check "without --models, the first model's number" test "$("$programs/pairscore-table" "$models" | tail -1 | awk -F'\t' '{ print $15 }')" = 3
# Each model as pairscore reads a file of that model alone (one conformer,
# the first indicator met at a position).
awk -v dir="$work" '/^MODEL/ { n++ } { print > (dir "/model" n ".pdb") }' "$models"
for n in 1 2 3; do
  want=$("$programs/pairscore" "$work/model$n.pdb" | awk '{ print $2 }')
  got=$("$programs/pairscore-table" --models all "$models" | awk -F'\t' -v n="$n" 'NR == n + 1 { printf "%f", $3 }')
  check "model $n: the total of the model alone" test "$got" = "$want"
done
printf 'MODEL 1\nENDMDL\n' >"$work/empty_model.pdb"
awk '/^MODEL/ { n++ } n == 1 { print } /^ENDMDL/ && n == 1 { exit }' "$models" >>"$work/empty_model.pdb"
"$programs/pairscore-table" --models all "$work/empty_model.pdb" >"$work/out" 2>"$work/err"
check "a model without a residue among others: its row says so, status 2" test $? = 2 -a \
  "$(tail -n +2 "$work/out" | cut -f2 | tr '\n' ' ')" = "no-atoms ok "

# 65,537 chains of one atom each, in pairs 4 A apart (an mmCIF of 2.6 MB):
# every pair of chains in contact from one pass, with memory for the pairs
# found, not for the square of the chains.
awk 'BEGIN {
  print "data_many\nloop_\n_atom_site.group_PDB\n_atom_site.label_comp_id\n_atom_site.auth_atom_id"
  print "_atom_site.auth_asym_id\n_atom_site.auth_seq_id\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z"
  for (c = 0; c < 65537; c++) {
    p = int(c / 2)
    printf "ATOM ALA CA C%d 1 %.1f %.1f %.1f\n", c, 20 * (p % 100) + 4 * (c % 2), 20 * (int(p / 100) % 100), 20 * int(p / 10000)
  }
}' >"$work/many_chains.cif"
"$interface" --residues "$work/many_residues" "$work/many_chains.cif" >"$work/out" 2>"$work/err"
check "65,537 chains: status 0" test $? = 0 -a ! -s "$work/err"
check "65,537 chains: a row for each of the 32,768 pairs in contact" test "$(tail -n +2 "$work/out" | wc -l)" = 32768 -a \
  "$(tail -1 "$work/out" | cut -f3-7)" = "C65534	C65535	$(sed -n 2p "$work/out" | cut -f5)	1	1"
check "and two residues for each" test "$(tail -n +2 "$work/many_residues" | wc -l)" = 65536

"$interface" --help | grep -q '^Usage: pairscore-interface'
check "--help" test $? = 0
check "--version" test "$("$interface" --version | head -1 | cut -d' ' -f1)" = pairscore-interface
if [[ -w /dev/full ]]; then
  "$interface" -o /dev/full $three 2>"$work/err"
  check "an output that cannot be written: status 3" test $? = 3
fi
finish
