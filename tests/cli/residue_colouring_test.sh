#!/usr/bin/env bash
# pairscore-residues --write-structure: the structure written back with each
# atom's B-factor set to its residue's z-score (or energy), as PDB text, mmCIF
# with ModelCIF's quality tables, and gzip; everything else as it was.
#   usage: residue_colouring_test.sh PAIRSCORE_RESIDUES PAIRSCORE_TABLE PDB_TO_MMCIF PYTHON SOURCE_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
residues=$(readlink -f "$1")
table=$(readlink -f "$2")
to_mmcif=$3
python=$4
cd "$5" || exit 1
export DATADIR=data
d=tests/data

# Compares a written PDB file with its input and the table: the input's lines
# but for columns 61-66 of the atom records, which hold the value of the
# record's residue and model (0 for what the table has no value for), and the
# REMARK 0 lines, of at most 80 columns, after the title records.
cat >"$work/check_pdb.py" <<'PY'
import csv, sys
source, written, tsv, column = sys.argv[1:5]
values = {}
for row in csv.DictReader(open(tsv, newline=""), delimiter="\t"):
    if row[column] != "-":
        values[(row["model"], row["chain"], row["residue"], row["insertion"], row["name"])] = float(row[column])
lines = open(source, newline="").read().split("\n")
out = open(written, newline="").read().split("\n")
remarks = [k for k, line in enumerate(out) if line.startswith("REMARK   0 ")]
problems = []
if not remarks or remarks != list(range(remarks[0], remarks[0] + len(remarks))):
    problems.append("no REMARK 0 block")
elif any(len(out[k].rstrip("\r")) > 80 for k in remarks):
    problems.append("a REMARK longer than 80 columns")
elif any(not line[:6].rstrip() in ("HEADER", "TITLE", "COMPND") for line in out[:remarks[0]]):
    problems.append("the REMARK is not after the title")
out = [line for k, line in enumerate(out) if k not in remarks]
if len(out) != len(lines):
    problems.append("%d lines, not %d" % (len(out), len(lines)))
model, records = "1", 0
for a, b in zip(lines, out):
    if a.startswith("MODEL"):
        model = a[10:14].strip()
    if not a.startswith(("ATOM", "HETATM")):
        if a != b:
            problems.append("changed: " + a)
        continue
    records += 1
    a = a.rstrip("\r").ljust(66)
    if a[:60] != b[:60] or a[66:] != b.rstrip("\r")[66:]:
        problems.append("more than columns 61-66 changed: " + b)
    key = (model, a[21].strip(), a[22:26].strip(), a[26].strip(), a[17:20].strip())
    want = values.get(key, 0.0)
    if abs(float(b[60:66]) - want) > 0.0005 + 1e-6 * abs(want):
        problems.append("%s holds %s, not %g" % (b[:27], b[60:66], want))
print("\n".join(problems[:3]) if problems else "ok %d" % records)
PY

# Compares a written mmCIF file with its input and the tables: every category
# but _atom_site and the quality and remark tables unchanged; _atom_site but
# for B_iso_or_equiv; the input's own quality rows first, then pairscore's
# metrics and their values, which are the tables'.
cat >"$work/check_mmcif.py" <<'PY'
import csv, sys, gemmi
source, written, tsv, totals, column, pairs_tsv = sys.argv[1:7]
values = {}
for row in csv.DictReader(open(tsv, newline=""), delimiter="\t"):
    if row[column] != "-":
        values[(row["model"], row["chain"], row["residue"], row["insertion"], row["name"])] = float(row[column])
global_values = {}
for row in csv.DictReader(open(totals, newline=""), delimiter="\t"):
    global_values[row["model"]] = (float(row["total"]), None if row["zscore"] == "-" else float(row["zscore"]))
ours = ("_atom_site.", "_ma_qa_metric.", "_ma_qa_metric_local.", "_ma_qa_metric_local_pairwise.",
        "_ma_qa_metric_global.", "_pdbx_database_remark.", "_software.", "_ma_software_group.", "_ma_model_list.",
        "_ma_data.")
before, after = gemmi.cif.read(source).sole_block(), gemmi.cif.read(written).sole_block()
problems = []
names = lambda block: [n for n in block.get_mmcif_category_names()]
for name in names(before):
    if name not in ours and before.get_mmcif_category(name, raw=True) != after.get_mmcif_category(name, raw=True):
        problems.append(name + " changed")
extra = set(names(after)) - set(names(before)) - set(ours)
if extra:
    problems.append("new tables: %s" % sorted(extra))
sites_before = before.get_mmcif_category("_atom_site.", raw=True)
sites = after.get_mmcif_category("_atom_site.", raw=True)
# label_asym_id and label_seq_id are filled in where the file has none, and kept where it has them.
filled = ("B_iso_or_equiv", "label_asym_id", "label_seq_id")
if {k: v for k, v in sites.items() if k not in filled} != {k: v for k, v in sites_before.items() if k not in filled}:
    problems.append("_atom_site changed beyond B_iso_or_equiv")
for tag in filled[1:]:
    if any(b not in ("?", ".") and b != a for b, a in zip(sites_before.get(tag, []), sites[tag])):
        problems.append("the file's own %s changed" % tag)
pick = lambda table, label, auth, k: table[label][k] if label in table and table[label][k] not in ("?", ".") else table[auth][k]
for k in range(len(sites["Cartn_x"])):
    key = (sites["pdbx_PDB_model_num"][k], pick(sites, "auth_asym_id", "label_asym_id", k),
           pick(sites, "auth_seq_id", "label_seq_id", k),
           sites.get("pdbx_PDB_ins_code", ["?"] * (k + 1))[k].strip("?."), pick(sites, "label_comp_id", "auth_comp_id", k))
    want = values.get(key, 0.0)
    if float(sites["B_iso_or_equiv"][k]) != want:
        problems.append("row %d holds %s, not %r" % (k, sites["B_iso_or_equiv"][k], want))
# The file's own rows of the tables we add to come first, as they were.
for name in ours[1:]:
    table_before, table = before.get_mmcif_category(name, raw=True), after.get_mmcif_category(name, raw=True)
    for tag, column_before in table_before.items():
        if table.get(tag, [])[:len(column_before)] != column_before:
            problems.append("the file's own %s%s changed" % (name, tag))
metric_before = before.get_mmcif_category("_ma_qa_metric.")
metric = after.get_mmcif_category("_ma_qa_metric.")
kept = len(metric_before.get("id", []))
if any(metric[t][:kept] != v for t, v in metric_before.items()):
    problems.append("the file's own metrics changed")
mine = {metric["id"][k]: (metric["name"][k], metric["type"][k], metric["mode"][k]) for k in range(kept, len(metric["id"]))}
if sorted(m for _, _, m in mine.values()) not in (["global", "global", "local", "local-pairwise"],
                                                  ["global", "local", "local-pairwise"]):
    problems.append("metrics: %s" % mine)
# Our metrics point at a software group of pairscore, a group id the file's
# own metrics do not use; every model with values is listed.
software = after.get_mmcif_category("_software.")
groups = after.get_mmcif_category("_ma_software_group.")
group_ids = {metric["software_group_id"][k] for k in range(kept, len(metric["id"]))}
if len(group_ids) != 1 or group_ids & set(metric_before.get("software_group_id", [])):
    problems.append("software groups of our metrics: %s" % sorted(group_ids))
members = [groups["software_id"][k] for k in range(len(groups.get("group_id", []))) if groups["group_id"][k] in group_ids]
named = {software["pdbx_ordinal"][k]: software["name"][k] for k in range(len(software.get("pdbx_ordinal", [])))}
if [named.get(m) for m in members] != ["pairscore"]:
    problems.append("the group names %s" % [named.get(m) for m in members])
listed = set(after.get_mmcif_category("_ma_model_list.").get("model_id", []))
for name in ("_ma_qa_metric_local.", "_ma_qa_metric_local_pairwise.", "_ma_qa_metric_global."):
    if not set(after.get_mmcif_category(name).get("model_id", [])) <= listed:
        problems.append(name + " names a model not listed")
# The pairwise values are the table's pairs of two residues (a residue's own
# terms are not a pair), in its order.
want_pairs = [((r["model"], r["residue_a"], r["name_a"], r["residue_b"], r["name_b"]), float(r["energy"]))
              for r in csv.DictReader(open(pairs_tsv, newline=""), delimiter="\t")
              if (r["chain_a"], r["residue_a"], r["insertion_a"]) != (r["chain_b"], r["residue_b"], r["insertion_b"])]
# The residues' labels, as _atom_site gives them, to the author's numbers.
author = {(a, l): n for a, l, n in zip(sites["label_asym_id"], sites["label_seq_id"],
                                       sites.get("auth_seq_id", sites["label_seq_id"]))}
pairwise = after.get_mmcif_category("_ma_qa_metric_local_pairwise.")
got_pairs = [((pairwise["model_id"][k], author.get((pairwise["label_asym_id_1"][k], pairwise["label_seq_id_1"][k])),
               pairwise["label_comp_id_1"][k],
               author.get((pairwise["label_asym_id_2"][k], pairwise["label_seq_id_2"][k])), pairwise["label_comp_id_2"][k]),
              float(pairwise["metric_value"][k]))
             for k in range(len(pairwise.get("ordinal_id", [])))]
if got_pairs != want_pairs or not want_pairs:
    problems.append("%d pairwise values for %d pairs" % (len(got_pairs), len(want_pairs)))
if any(mine.get(m, ("", "", ""))[2] != "local-pairwise" for m in pairwise.get("metric_id", [])):
    problems.append("a pairwise value of another metric")
local_before = before.get_mmcif_category("_ma_qa_metric_local.")
local = after.get_mmcif_category("_ma_qa_metric_local.")
kept_rows = len(local_before.get("ordinal_id", []))
if any(local[t][:kept_rows] != v for t, v in local_before.items()):
    problems.append("the file's own local values changed")
if len(set(local["ordinal_id"])) != len(local["ordinal_id"]):
    problems.append("ordinal ids repeat")
residue_values = {(m, n, s): v for (m, _, s, _, n), v in values.items()}
seen = 0
for k in range(kept_rows, len(local["ordinal_id"])):
    if local["metric_id"][k] not in mine or mine[local["metric_id"][k]][2] != "local":
        problems.append("a local value of metric %s" % local["metric_id"][k])
        continue
    key = (local["model_id"][k], local["label_comp_id"][k],
           author.get((local["label_asym_id"][k], local["label_seq_id"][k])))
    if key not in residue_values or residue_values[key] != float(local["metric_value"][k]):
        problems.append("local value %s of %s" % (local["metric_value"][k], key))
    seen += 1
if seen != len(values):
    problems.append("%d local values for %d residues" % (seen, len(values)))
glob = after.get_mmcif_category("_ma_qa_metric_global.")
# The total of each model, and its z-score where the table has one (not for
# a structure shorter than every training structure, say).
if len(glob.get("ordinal_id", [])) != sum(1 + (z is not None) for _, z in global_values.values()):
    problems.append("%d global values" % len(glob.get("ordinal_id", [])))
for k in range(len(glob.get("ordinal_id", []))):
    name = mine[glob["metric_id"][k]][0]
    total, z = global_values[glob["model_id"][k]]
    want = z if "z-score" in name else total
    if want is None or float(glob["metric_value"][k]) != want:
        problems.append("%s of model %s: %s, not %s" % (name, glob["model_id"][k], glob["metric_value"][k], want))
remark = after.get_mmcif_category("_pdbx_database_remark.")
if not any(t.startswith("B_iso_or_equiv holds the ") for t in remark.get("text", [])):
    problems.append("no remark on B_iso_or_equiv")
print("\n".join(problems[:3]) if problems else "ok %d" % len(sites["Cartn_x"]))
PY

# PDB text: the quality, z-scores, energies, the first model or every one, and gzip.
"$residues" --write-structure "$work/three.pdb" $d/three_chains.pdb >"$work/three.tsv"
check "PDB: only columns 61-66 change, to the quality" \
  test "$("$python" "$work/check_pdb.py" $d/three_chains.pdb "$work/three.pdb" "$work/three.tsv" quality)" = "ok 944"
check "PDB: the remark says what the column holds" grep -q "^REMARK   0 B-FACTOR COLUMN: the quality" "$work/three.pdb"
"$residues" --zscore --write-structure "$work/zscore.pdb" $d/three_chains.pdb >/dev/null
check "PDB: --zscore writes the z-scores" \
  test "$("$python" "$work/check_pdb.py" $d/three_chains.pdb "$work/zscore.pdb" "$work/three.tsv" zscore)" = "ok 944"
check "PDB: --zscore says so" grep -q "^REMARK   0 B-FACTOR COLUMN: the z-score" "$work/zscore.pdb"
"$residues" --energy --write-structure "$work/energy.pdb" $d/three_chains.pdb >/dev/null
check "PDB: --energy writes the energies" \
  test "$("$python" "$work/check_pdb.py" $d/three_chains.pdb "$work/energy.pdb" "$work/three.tsv" energy)" = "ok 944"
check "PDB: --energy says so" grep -q "^REMARK   0 B-FACTOR COLUMN: the pair energy" "$work/energy.pdb"
"$residues" --write-structure "$work/three.pdb.gz" $d/three_chains.pdb >/dev/null
check "OUT ending in .gz is gzipped" cmp <(gzip -dc "$work/three.pdb.gz") "$work/three.pdb"
"$residues" --write-structure "$work/close.pdb" $d/close_contact.pdb >"$work/close.tsv"
check "PDB: HETATM and water records get 0" \
  test "$("$python" "$work/check_pdb.py" $d/close_contact.pdb "$work/close.pdb" "$work/close.tsv" quality)" = "ok 5"
"$residues" --write-structure "$work/nmr.pdb" $d/nmr_two_models.pdb >"$work/nmr.tsv"
check "PDB: the first model's records get their values, the other model's 0" \
  test "$("$python" "$work/check_pdb.py" $d/nmr_two_models.pdb "$work/nmr.pdb" "$work/nmr.tsv" quality)" = "ok 110"
"$residues" --models all --write-structure "$work/nmr_all.pdb" $d/nmr_two_models.pdb >"$work/nmr_all.tsv"
check "PDB: --models all gives each model's records their own values" \
  test "$("$python" "$work/check_pdb.py" $d/nmr_two_models.pdb "$work/nmr_all.pdb" "$work/nmr_all.tsv" quality)" = "ok 110"
"$residues" --write-structure "$work/from_gz.pdb" $d/formats/ala_gly.pdb.gz >"$work/ala_gly.tsv"
check "a gzipped input is written as plain text" \
  test "$("$python" "$work/check_pdb.py" <(gzip -dc $d/formats/ala_gly.pdb.gz) "$work/from_gz.pdb" "$work/ala_gly.tsv" quality)" = "ok 2"

# mmCIF: a model with quality metrics of its own and no B_iso_or_equiv, and
# (when gemmi's writer is at hand) mmCIF forms of the PDB fixtures.
"$residues" --write-structure "$work/plddt.cif" --pairs "$work/plddt_pairs.tsv" $d/formats/model_with_plddt.cif >"$work/plddt.tsv"
"$table" $d/formats/model_with_plddt.cif >"$work/plddt_totals.tsv"
check "mmCIF: the column is added, the model's own metrics stay, pairscore's follow" \
  test "$("$python" "$work/check_mmcif.py" $d/formats/model_with_plddt.cif "$work/plddt.cif" "$work/plddt.tsv" \
    "$work/plddt_totals.tsv" quality "$work/plddt_pairs.tsv")" = "ok 51"
if [[ $to_mmcif != none ]]; then
  # (Columns 73-80 of this fixture hold what gemmi would read as charges.)
  cut -c1-66 $d/three_chains.pdb >"$work/three_chains.pdb"
  "$to_mmcif" "$work/three_chains.pdb" "$work/three.cif"
  "$residues" --write-structure "$work/three_out.cif.gz" --pairs "$work/three_pairs.tsv" "$work/three.cif" \
    >"$work/three_cif.tsv"
  "$table" "$work/three.cif" >"$work/three_totals.tsv"
  gzip -dc "$work/three_out.cif.gz" >"$work/three_out.cif"
  check "mmCIF (gzipped): B_iso_or_equiv and the quality tables, all else unchanged" \
    test "$("$python" "$work/check_mmcif.py" "$work/three.cif" "$work/three_out.cif" "$work/three_cif.tsv" \
      "$work/three_totals.tsv" quality "$work/three_pairs.tsv")" = "ok 944"
  cut -c1-66 $d/near_hetero.pdb >"$work/near_hetero.pdb"
  "$to_mmcif" "$work/near_hetero.pdb" "$work/near_hetero.cif"
  check "mmCIF: near_het as from the PDB text (a metal marks, a water does not)" \
    test "$("$residues" "$work/near_hetero.cif" | cut -f9 | tr '\n' ' ')" = "near_het yes no no no "
  "$to_mmcif" $d/nmr_two_models.pdb "$work/nmr.cif"
  "$residues" --models all --energy --write-structure "$work/nmr_out.cif" --pairs "$work/nmr_pairs.tsv" "$work/nmr.cif" \
    >"$work/nmr_cif.tsv"
  "$table" --models all "$work/nmr.cif" >"$work/nmr_totals.tsv"
  check "mmCIF: --models all --energy, each model's values under its model_id" \
    test "$("$python" "$work/check_mmcif.py" "$work/nmr.cif" "$work/nmr_out.cif" "$work/nmr_cif.tsv" \
      "$work/nmr_totals.tsv" energy "$work/nmr_pairs.tsv")" = "ok 110"
fi

# ModelCIF keys that resolve: every _ma_qa_metric_local and _pairwise row
# names a residue of _atom_site by label_asym_id, label_seq_id and
# label_comp_id, for archive mmCIF, mmCIF as the gemmi program writes it
# (without label_seq_id) and PDB text written as mmCIF; hostile values read
# back as they were written.
cat >"$work/keys.py" <<'PY'
import sys
import gemmi
block = gemmi.cif.read(sys.argv[1]).sole_block()
sites = set(zip(block.find_values("_atom_site.label_asym_id"), block.find_values("_atom_site.label_seq_id"),
                block.find_values("_atom_site.label_comp_id")))
local = list(zip(block.find_values("_ma_qa_metric_local.label_asym_id"),
                 block.find_values("_ma_qa_metric_local.label_seq_id"),
                 block.find_values("_ma_qa_metric_local.label_comp_id")))
pairs = []
for k in (1, 2):
    pairs += zip(*(block.find_values("_ma_qa_metric_local_pairwise.label_%s_id_%d" % (w, k)) for w in ("asym", "seq", "comp")))
unresolved = [key for key in local + pairs if key not in sites]
print(len(local), len(pairs), len(unresolved), len(block.find_values("_atom_site.Cartn_x")))
PY
if "$python" -c 'import gemmi' 2>/dev/null; then
  inputs=("$d/formats/model_with_plddt.cif" examples/native.pdb)
  if command -v gemmi >/dev/null; then
    sed -E 's/^((ATOM  |HETATM).{72}).*/\1/' examples/native.pdb >"$work/native_trimmed.pdb"  # gemmi refuses its charges
    gemmi convert --to=mmcif "$work/native_trimmed.pdb" "$work/gemmi_native.cif"
    check "gemmi writes mmCIF without label_seq_id values" test "$("$python" -c 'import gemmi, sys
print(set(gemmi.cif.read(sys.argv[1]).sole_block().find_values("_atom_site.label_seq_id")) <= {"."})' "$work/gemmi_native.cif")" = True
    inputs+=("$work/gemmi_native.cif")
  fi
  # A chain ID and a residue number with blanks, quotes and a line break.
  "$python" - "$d/formats/model_with_plddt.cif" "$work/hostile.cif" <<'PY'
import sys
import gemmi
doc = gemmi.cif.read(sys.argv[1])
for category in ("_atom_site.", "_ma_qa_metric_local."):  # the model's own quality rows name the same residues
    for row in doc.sole_block().find(category, ["label_asym_id", "label_seq_id"]):
        row[0] = gemmi.cif.quote("A b'c\"")
        if row[1] == "1":
            row[1] = gemmi.cif.quote("1 x;y")
doc.write_file(sys.argv[2])
PY
  inputs+=("$work/hostile.cif")
  for input in "${inputs[@]}"; do
    b=$(basename "$input")
    "$residues" --write-structure "$work/keys_$b.cif" "$input" >/dev/null 2>"$work/err"
    read -r local pairs unresolved atoms <<<"$("$python" "$work/keys.py" "$work/keys_$b.cif" 2>&1)"
    check "$b: ModelCIF written, read back by gemmi, every key resolves ($local local, $pairs pairwise)" \
      test "${local:-0}" -gt 0 -a "${pairs:-0}" -gt 0 -a "$unresolved" = 0 -a "${atoms:-0}" -gt 0
  done
  check "the hostile chain ID round-trips" \
    test "$("$python" -c 'import gemmi, sys; print(set(map(gemmi.cif.as_string, gemmi.cif.read(sys.argv[1]).sole_block().find_values("_ma_qa_metric_local.label_asym_id"))) == {"A b'"'"'c\""})' "$work/keys_hostile.cif.cif")" = True -a \
    -n "$(grep -F "'1 x;y'" "$work/keys_hostile.cif.cif")"
fi

# The format follows the output's name: PDB text written as mmCIF and mmCIF
# as PDB text, scoring as their inputs do; a value PDB columns cannot hold is
# refused, not cut.
pairscore=$(dirname "$residues")/pairscore
total_of() { "$pairscore" "$1" | awk '{ print $2 }'; }
"$residues" --write-structure "$work/as.cif.gz" examples/native.pdb >/dev/null
check "PDB text --write-structure OUT.cif.gz: mmCIF, gzipped" test "$(gzip -dc "$work/as.cif.gz" | head -c 5)" = data_
check "and it scores as the PDB text" test "$(total_of "$work/as.cif.gz")" = "$(total_of examples/native.pdb)"
"$residues" --write-structure "$work/as.pdb" "$work/as.cif.gz" >/dev/null
check "mmCIF --write-structure OUT.pdb: PDB text" test "$(grep -c '^ATOM  ' "$work/as.pdb")" = "$(grep -c '^ATOM  ' examples/native.pdb)"
check "and it scores as the mmCIF" test "$(total_of "$work/as.pdb")" = "$(total_of examples/native.pdb)"
"$residues" --write-structure "$work/direct.pdb" examples/native.pdb >/dev/null
check "with the values the PDB text gets in its B-factor column" \
  cmp <(grep '^ATOM' "$work/as.pdb" | cut -c61-66) <(grep '^ATOM' "$work/direct.pdb" | cut -c61-66)
sed 's/ A 1 1 1 A / AB 1 1 1 AB /' $d/formats/model_with_plddt.cif >"$work/long_chain.cif"
"$residues" --write-structure "$work/long_chain.pdb" "$work/long_chain.cif" >/dev/null 2>"$work/err"
check "a chain ID of two characters as PDB text: refused with the reason" test $? = 1 -a ! -e "$work/long_chain.pdb" -a \
  -n "$(grep -F "the chain identifier 'AB' does not fit the columns of PDB text" "$work/err")"

# Several inputs go into a folder, under their own names; no output may take
# the place of an input or of another output.
mkdir "$work/out"
cp $d/ala_gly.pdb "$work/ala_gly.pdb"
"$residues" --write-structure "$work/out" $d/three_chains.pdb $d/formats/model_with_plddt.cif >/dev/null
check "several inputs: one file each in the folder" test -s "$work/out/three_chains.pdb" -a -s "$work/out/model_with_plddt.cif"
"$residues" --write-structure "$work/new" --plot "$work/new/plots" $d/three_chains.pdb $d/ala_gly.pdb >/dev/null
check "several inputs: a folder not there yet is made" test -s "$work/new/three_chains.pdb" -a -s "$work/new/plots/ala_gly.pdb.svg"
"$residues" --write-structure "$work/no/such/folder" $d/three_chains.pdb $d/ala_gly.pdb >/dev/null 2>"$work/err"
check "but not its parent" test $? = 1 -a -n "$(grep -F "cannot be made: No such file or directory" "$work/err")"
for case in "a file, not a folder:$work/ala_gly.pdb:$d/three_chains.pdb $d/ala_gly.pdb:must be a folder" \
            "an input:$d/ala_gly.pdb:$d/ala_gly.pdb:is the input" \
            "an input, in the folder:$d:$d/ala_gly.pdb:is the input" \
            "two inputs of one name:$work/out:$d/ala_gly.pdb $d/formats/../ala_gly.pdb:two outputs would be"; do
  IFS=: read -r what out inputs message <<<"$case"
  # shellcheck disable=SC2086
  "$residues" --write-structure "$out" $inputs >/dev/null 2>"$work/err"
  check "refused, $what: status 1 and the reason" test $? = 1 -a -n "$(grep -F "$message" "$work/err")"
done
check "nothing was written over an input" cmp $d/ala_gly.pdb "$work/ala_gly.pdb"
DATADIR=$d/potential "$residues" --write-structure "$work/none.pdb" $d/ala_gly.pdb >/dev/null 2>"$work/err"
check "z-scores without statistics: status 1, and --energy named" \
  test $? = 1 -a -n "$(grep -F -- "--energy colours by the energies" "$work/err")" -a ! -e "$work/none.pdb"
DATADIR=$d/potential "$residues" --energy --write-structure "$work/none.pdb" $d/ala_gly.pdb >/dev/null
check "--energy needs no statistics" test -s "$work/none.pdb"
finish
