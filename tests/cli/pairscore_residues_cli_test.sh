#!/usr/bin/env bash
# pairscore-residues end to end: the table, its header and exit statuses.
#   usage: pairscore_residues_cli_test.sh PAIRSCORE_RESIDUES DATA_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
residues=$(readlink -f "$1")
cd "$2" || exit 1
tab=$'\t'
DATADIR=potential "$residues" close_contact.pdb missing.pdb >"$work/out" 2>"$work/err"
check "an unreadable file: status 2 and the warning" test $? = 2 -a "$(cat "$work/err")" = "Warning, Fail to open file: missing.pdb"
check "a header and one line per residue" test "$(cat "$work/out")" = "file${tab}chain${tab}residue${tab}insertion${tab}name${tab}energy
close_contact.pdb${tab}A${tab}1${tab}${tab}ALA${tab}-0.031008
close_contact.pdb${tab}A${tab}2${tab}${tab}GLY${tab}-0.031809
close_contact.pdb${tab}A${tab}3${tab}${tab}ALA${tab}-0.035120
close_contact.pdb${tab}A${tab}102${tab}${tab}HOH${tab}0.000000"
DATADIR=potential "$residues" -o "$work/table" --nosym ala_gly.pdb
check "-o writes the table; --nosym keeps the orders apart" test "$(tail -1 "$work/table" | cut -f6)" = 0.001496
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
finish
