#!/usr/bin/env bash
# pairscore-residues --plot: a self-contained SVG with a panel per chain, as a
# picture (rendered by rsvg-convert and looked at with PIL) and as XML.
# Exits 77 (skipped) when rsvg-convert or PIL is not installed.
#   usage: profile_plot_test.sh PAIRSCORE_RESIDUES PYTHON SOURCE_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
residues=$(readlink -f "$1")
python=$2
cd "$3" || exit 1
if ! command -v rsvg-convert >/dev/null || ! "$python" -c "import PIL" 2>/dev/null; then
  echo "skipped: rsvg-convert or PIL is missing (tools/install-deps.sh --check installs them)"
  exit 77
fi
export DATADIR=data
d=tests/data

# The XML: nothing that runs or loads anything; per chain its panel, the
# smoothed line, the zero line, and the residues with the highest values
# labelled by name and number. The picture: as large as the SVG says; in each
# chain's band of rows the smoothed line's colour, the bars' and the labels'
# red, with the red above every bar (the worst are the highest), and the
# zero line as a black row across most of the panel.
cat >"$work/check_plot.py" <<'PY'
import csv, sys, xml.etree.ElementTree as ET
from PIL import Image
svg_path, png_path, tsv, column = sys.argv[1:5]
ns = "{http://www.w3.org/2000/svg}"
root = ET.parse(svg_path).getroot()
problems = []
text = open(svg_path).read()
for banned in ("<script", "href", "@import", "url(", "<image", "<foreignObject", "@font-face", "on" + "load="):
    if banned in text:
        problems.append("the SVG has " + banned)
rows = [r for r in csv.DictReader(open(tsv, newline=""), delimiter="\t") if r["model"] == "1"]
chains = list(dict.fromkeys(r["chain"] for r in rows))
panels = [g for g in root.iter(ns + "g") if g.get("class") == "chain"]
if [g.get("data-chain") for g in panels] != chains:
    problems.append("panels %s for chains %s" % ([g.get("data-chain") for g in panels], chains))
for g, chain in zip(panels, chains):
    classes = [e.get("class") for e in g.iter()]
    if classes.count("smoothed") != 1 or classes.count("zero") != 1:
        problems.append("chain %s: no smoothed or zero line" % chain)
    scored = [r for r in rows if r["chain"] == chain and r[column] != "-"]
    worst = sorted(scored, key=lambda r: -float(r[column]))[:5]
    labels = {t.text for t in g.iter(ns + "text") if t.get("fill") == "#cb181d"}
    if labels != {"%s %s%s" % (r["name"], r["residue"], r["insertion"]) for r in worst}:
        problems.append("chain %s: labels %s" % (chain, sorted(labels)))
# (Bars rise from the zero line: only a chain with a value above 0 has its
# worst residues above every bar.)
max_value = {c: max([float(r[column]) for r in rows if r["chain"] == c and r[column] != "-"] or [0]) for c in chains}
image = Image.open(png_path).convert("RGB")
if image.size != (round(float(root.get("width"))), round(float(root.get("height")))):
    problems.append("picture of %s" % (image.size,))
width, height = image.size
pixels = image.load()
near = lambda p, rgb: all(abs(a - b) <= 12 for a, b in zip(p, rgb))
band = (height - 64) / max(len(chains), 1)
for k, chain in enumerate(chains):
    top, bottom = int(54 + k * band), int(54 + (k + 1) * band)
    first = {}
    black_rows = 0
    for y in range(top, bottom):
        row = [pixels[x, y] for x in range(width)]
        for name, rgb in (("smoothed", (8, 81, 156)), ("bars", (158, 202, 225)), ("worst", (203, 24, 29))):
            if name not in first and any(near(p, rgb) for p in row):
                first[name] = y
        black_rows += sum(max(p) < 110 for p in row) > 0.8 * (width - 94)
    if set(first) != {"smoothed", "bars", "worst"}:
        problems.append("chain %s: the picture shows only %s" % (chain, sorted(first)))
    elif first["worst"] > first["bars"] and max_value[chain] > 0:
        problems.append("chain %s: a bar above the worst residues" % chain)
    if black_rows < 1:
        problems.append("chain %s: no zero line in the picture" % chain)
print("\n".join(problems[:4]) if problems else "ok %d" % len(chains))
PY

plot() {  # plot NAME [OPTIONS] FILE: the SVG, its PNG and the table
  local name=$1
  shift
  "$residues" --plot "$work/$name.svg" "$@" >"$work/$name.tsv" && rsvg-convert "$work/$name.svg" -o "$work/$name.png"
}
plot three $d/three_chains.pdb
check "three chains: three panels, each with its lines, bars and worst residues" \
  test "$("$python" "$work/check_plot.py" "$work/three.svg" "$work/three.png" "$work/three.tsv" quality)" = "ok 3"
plot energy --energy $d/three_chains.pdb
check "--energy plots the energies" \
  test "$("$python" "$work/check_plot.py" "$work/energy.svg" "$work/energy.png" "$work/energy.tsv" energy)" = "ok 3"
check "--energy says so" grep -q ">energy per residue" "$work/energy.svg"
check "the quality's probably-wrong line is drawn, and only for it" \
  test "$(grep -c 'class="threshold"' "$work/three.svg")" = 3 -a "$(grep -c 'class="threshold"' "$work/energy.svg")" = 0
plot nmr --models all $d/nmr_two_models.pdb
check "every model read: the first plotted" \
  test "$("$python" "$work/check_plot.py" "$work/nmr.svg" "$work/nmr.png" "$work/nmr.tsv" quality)" = "ok 1"
mkdir "$work/plots"
"$residues" --plot "$work/plots" $d/three_chains.pdb $d/formats/ala_gly.pdb.gz >/dev/null
check "several inputs: a plot each in the folder" \
  test -s "$work/plots/three_chains.pdb.svg" -a -s "$work/plots/ala_gly.pdb.gz.svg"
finish
