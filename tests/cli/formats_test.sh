#!/usr/bin/env bash
# gzip and mmCIF give what the PDB text of the same atoms gives: for the
# examples, the fixtures and (when present) the shared real-world structures,
# the gzipped copy prints the same total and the same -V messages, and the
# mmCIF conversion the same total and, where the names agree, the same messages.
# Damaged inputs get the documented outcome.
#   usage: formats_test.sh PAIRSCORE PDB_TO_MMCIF SOURCE_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
pairscore=$(readlink -f "$1")
converter=$2
programs=$(dirname "$pairscore")
agree=$programs/mmcif-readers-agree  # both mmCIF readers on the same file
cd "$3" || exit 1
score() {  # score FILE OUT ERR: the totals alone and -V messages, without the file's name (it differs)
  env DATADIR=data "$pairscore" -V "$1" 2>"$3.raw" | awk '{ print $NF }' >"$2"
  sed -E 's/^(Warning, .* file: ).*/\1/' "$3.raw" >"$3"
}

structures=(examples/*.pdb tests/data/*.pdb)
[[ -d ../shared/structures/realworld ]] && structures+=(../shared/structures/realworld/*)
for f in "${structures[@]}"; do
  b=$(basename "$f")
  score "$f" "$work/pdb.out" "$work/pdb.err"
  gzip -c "$f" >"$work/$b.gz"
  score "$work/$b.gz" "$work/gz.out" "$work/gz.err"
  check "$b: gzip, same total" cmp -s "$work/pdb.out" "$work/gz.out"
  check "$b: gzip, same messages" cmp -s "$work/pdb.err" "$work/gz.err"
  [[ -x "$converter" ]] || continue
  # The converter refuses junk in the charge columns (79-80), which pairscore never reads.
  sed -E 's/^((ATOM  |HETATM).{72}).*/\1/' "$f" >"$work/$b.trimmed"
  "$converter" "$work/$b.trimmed" "$work/$b.cif" || { check "$b: converted to mmCIF" false; continue; }
  score "$work/$b.cif" "$work/cif.out" "$work/cif.err"
  check "$b: mmCIF, the fast reader reads what gemmi's document reads" "$agree" --fast "$work/$b.cif"
  # The mmCIF that pairscore-residues writes, with its quality tables.
  env DATADIR=data "$programs/pairscore-residues" --write-structure "$work/$b.coloured.cif" "$work/$b.cif" >/dev/null 2>&1 &&
    check "$b: mmCIF written by pairscore-residues, both readers agree" "$agree" --fast "$work/$b.coloured.cif"
  check "$b: mmCIF, same total" cmp -s "$work/pdb.out" "$work/cif.out"
  if grep -q -E '^Unrecognized residue name: ( .{1,2}|.{1,2})$' "$work/pdb.err"; then
    # Residue names shorter than three letters (DNA's " DA") keep their blanks in
    # PDB columns 18-20 and lose them in mmCIF: only those reports differ.
    sed -E 's/^(Unrecognized residue name:) +/\1 /' "$work/pdb.err" >"$work/pdb.err.names"
    check "$b: mmCIF, same messages but for short residue names" cmp -s "$work/pdb.err.names" "$work/cif.err"
  else
    check "$b: mmCIF, same messages" cmp -s "$work/pdb.err" "$work/cif.err"
  fi
done
[[ -x "$converter" ]] || echo "note: no mmCIF converter built (gemmi headers missing); mmCIF conversions skipped"

# mmCIF as the gemmi program writes it (without _atom_site.group_PDB, the
# waters and ligands told apart by their entity's type): the same totals and
# table rows as the PDB text, for files whose HETATM residues are waters and
# ligands. Left out: residues written as HETATM that gemmi puts in the
# polymer (caps, MSE, PCA), and a water written as ATOM records.
if command -v gemmi >/dev/null; then
  table=$(dirname "$pairscore")/pairscore-table
  for f in "${structures[@]}"; do
    b=$(basename "$f")
    case $b in *2jo4*|*3p1u*|*a_structure*|close_contact.pdb|selenomethionine.pdb|md_style_names.pdb) continue ;; esac
    sed -E 's/^((ATOM  |HETATM).{72}).*/\1/' "$f" >"$work/$b.trimmed"
    gemmi convert --to=mmcif "$work/$b.trimmed" "$work/$b.gemmi.cif" 2>/dev/null || { check "$b: gemmi converts it" false; continue; }
    check "$b: gemmi's mmCIF has no group_PDB" test -z "$(grep -m1 '^_atom_site.group_PDB' "$work/$b.gemmi.cif")"
    check "$b: gemmi's mmCIF, the fast reader reads what gemmi's document reads" "$agree" --fast "$work/$b.gemmi.cif"
    env DATADIR=data "$table" "$f" 2>/dev/null | tail -n +2 | cut -f2- >"$work/pdb.row"
    env DATADIR=data "$table" "$work/$b.gemmi.cif" 2>/dev/null | tail -n +2 | cut -f2- >"$work/gemmi.row"
    check "$b: gemmi's mmCIF gives the PDB text's table row" cmp -s "$work/pdb.row" "$work/gemmi.row" ||
      diff "$work/pdb.row" "$work/gemmi.row"
  done
  # TER records inside chains, as docking benchmarks write them: gemmi puts
  # every residue after such a TER into an entity that is not a polymer, and
  # every tool still scores the PDB text's atoms.
  for f in examples/native.pdb tests/data/three_chains.pdb; do
    b=$(basename "$f" .pdb)
    awk '/^ATOM/ { n = substr($0, 23, 4) + 0; if (n != last && n % 17 == 0) print "TER"; last = n } { print }' "$f" |
      sed -E 's/^((ATOM  |HETATM).{72}).*/\1/' >"$work/$b.ter.pdb"
    gemmi convert --to=mmcif "$work/$b.ter.pdb" "$work/$b.ter.cif" 2>/dev/null || { check "$b: gemmi converts TER inside chains" false; continue; }
    check "$b: gemmi put residues after a TER into non-polymer entities" grep -q -E '^[A-Z]{3}! non-polymer' "$work/$b.ter.cif"
    for tool in pairscore pairscore-table pairscore-residues pairscore-interface; do
      env DATADIR=data "$programs/$tool" "$work/$b.ter.pdb" 2>/dev/null | sed "s#$work/$b.ter.pdb##" >"$work/ter.pdb.out"
      env DATADIR=data "$programs/$tool" "$work/$b.ter.cif" 2>/dev/null | sed "s#$work/$b.ter.cif##" >"$work/ter.cif.out"
      check "$b: TER inside chains, gemmi's mmCIF, $tool as the PDB text" cmp -s "$work/ter.pdb.out" "$work/ter.cif.out" ||
        diff "$work/ter.pdb.out" "$work/ter.cif.out" | head -5
    done
    check "$b: TER inside chains, the PDB text's total" test -s "$work/ter.pdb.out"
  done
else
  echo "note: no gemmi program (Debian's gemmi); gemmi-written mmCIF not compared"
fi

expect_status() {  # expect_status NAME STATUS STDOUT STDERR FILE
  env DATADIR=data "$pairscore" "$5" >"$work/out" 2>"$work/err"
  local got=$?
  check "$1" test "$got" = "$2" -a "$(cat "$work/out")" = "$3" -a "$(cat "$work/err")" = "$4"
}
d=tests/data/formats
ala_gly=$(env DATADIR=data "$pairscore" tests/data/ala_gly.pdb | awk '{ print $2 }')  # the same atoms as PDB text
expect_status "committed mmCIF" 0 "$d/ala_gly.cif $ala_gly" "" "$d/ala_gly.cif"
expect_status "gzip is recognised by its magic, whatever the name" 0 "$d/ala_gly_gz_named.pdb $ala_gly" "" "$d/ala_gly_gz_named.pdb"
expect_status "truncated gzip: unreadable, with the reason" 2 "" \
  "Warning, cannot read file: $d/truncated.pdb.gz: damaged or truncated gzip stream" "$d/truncated.pdb.gz"
expect_status "gzip magic followed by garbage: unreadable" 2 "" \
  "Warning, cannot read file: $d/damaged.gz: damaged or truncated gzip stream" "$d/damaged.gz"
expect_status "mmCIF with a broken loop: unreadable, where the CIF parser says" 2 "" \
  "Warning, cannot read file: $d/broken_loop.cif: not valid CIF: line 7:23: unterminated \"string\"" "$d/broken_loop.cif"
tail -n +3 "$d/ala_gly.cif" >"$work/no_data_line.cif"
expect_status "mmCIF whose data_ line is cut off: unreadable, not PDB text without atoms" 2 "" \
  "Warning, cannot read file: $work/no_data_line.cif: CIF without its data_ block header (the text begins with a tag or loop_)" \
  "$work/no_data_line.cif"
{ echo "# a comment"; echo; echo "  LOOP_"; tail -n +4 "$d/ala_gly.cif"; } | gzip >"$work/no_data_line.cif.gz"
expect_status "the same after comments, blank lines and a LOOP_ in capitals, gzipped" 2 "" \
  "Warning, cannot read file: $work/no_data_line.cif.gz: CIF without its data_ block header (the text begins with a tag or loop_)" \
  "$work/no_data_line.cif.gz"
expect_status "mmCIF without _atom_site: no atoms, like a PDB file without ATOM records" 2 "" \
  "Warning, no ATOM records in file: $d/no_atom_site.cif" "$d/no_atom_site.cif"
gzip -c "$d/ala_gly.cif" >"$work/ala_gly.cif.gz"
expect_status "gzipped mmCIF" 0 "$work/ala_gly.cif.gz $ala_gly" "" "$work/ala_gly.cif.gz"
check "gzipped mmCIF: both readers agree" "$agree" --fast "$work/ala_gly.cif.gz"
{ gzip -c tests/data/ala_gly.pdb; gzip -c tests/data/gly_ala.pdb; } >"$work/two_members.gz"
env DATADIR=data "$pairscore" -V "$work/two_members.gz" 2>"$work/err" >/dev/null
check "a gzip file of two members is read whole" grep -q '^number of atoms: 4$' "$work/err"

finish
