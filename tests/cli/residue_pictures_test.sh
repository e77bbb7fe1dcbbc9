#!/usr/bin/env bash
# What a person looks at: the residue-pair map (its cells add up to the total),
# crowded profile labels that do not overlap, one y-scale for two models with
# --range, a PyMOL script that PyMOL renders, the ChimeraX attribute file, and
# the potential named in every picture and table. Exits 77 (skipped) when
# rsvg-convert, PIL, the DejaVu font or PyMOL is missing.
#   usage: residue_pictures_test.sh PAIRSCORE_RESIDUES PAIRSCORE_TABLE PYTHON SOURCE_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
residues=$(readlink -f "$1")
table=$(readlink -f "$2")
python=$3
cd "$4" || exit 1
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
# PyMOL's launcher runs the python3 it finds first: Debian's, as it is installed for.
pymol() { PATH=/usr/bin:/bin command pymol "$@"; }
if ! command -v rsvg-convert >/dev/null || ! "$python" -c "import PIL" 2>/dev/null || [[ ! -f $font ]] ||
  ! PATH=/usr/bin:/bin command -v pymol >/dev/null; then
  echo "skipped: rsvg-convert, PIL, the DejaVu font or PyMOL is missing (tools/install-deps.sh --check installs them)"
  exit 77
fi
export DATADIR=data
native=examples/native.pdb
crc=$("$python" -c "import zlib; print('%08x' % zlib.crc32(open('data/kivex.1', 'rb').read()))")
provenance="potential form classic; pair counts kivex.1 CRC-32 $crc"

# The map: rendered as large as it says, its upper half of cells (a <= b)
# adding up to the total, a line where each chain after the first begins,
# and the potential in the footer.
cat >"$work/check_map.py" <<'PY'
import sys, xml.etree.ElementTree as ET
from PIL import Image
svg_path, png_path, total, chains = sys.argv[1], sys.argv[2], float(sys.argv[3]), int(sys.argv[4])
root = ET.parse(svg_path).getroot()
cells = [e for e in root.iter() if e.get("data-energy") is not None]
upper = [float(e.get("data-energy")) for e in cells if int(e.get("data-a")) <= int(e.get("data-b"))]
problems = []
if abs(sum(upper) - total) > 1e-12 * sum(map(abs, upper)):
    problems.append("the cells add up to %r, not %r" % (sum(upper), total))
if len(cells) != 2 * len(upper) - sum(e.get("data-a") == e.get("data-b") for e in cells):
    problems.append("the two halves differ")
starts = [e for e in root.iter() if e.get("class") == "chain-start"]
if len(starts) != 2 * (chains - 1):
    problems.append("%d chain lines for %d chains" % (len(starts), chains))
image = Image.open(png_path).convert("RGB")
if image.size != (round(float(root.get("width"))), round(float(root.get("height")))):
    problems.append("picture of %s" % (image.size,))
colours = image.getcolors(1 << 20)
if not any(b > r + 60 for _, (r, g, b) in colours) or not any(r > b + 60 for _, (r, g, b) in colours):
    problems.append("no blue or no red in the picture")
print("\n".join(problems) if problems else "ok")
PY
"$residues" --pair-map "$work/map.svg" $native >/dev/null && rsvg-convert "$work/map.svg" -o "$work/map.png"
total=$("$table" $native | tail -1 | cut -f3)
check "the map's cells add up to the total, and it renders" \
  test "$("$python" "$work/check_map.py" "$work/map.svg" "$work/map.png" "$total" 1)" = ok
"$residues" --pair-map "$work/three.svg" tests/data/three_chains.pdb >/dev/null &&
  rsvg-convert "$work/three.svg" -o "$work/three.png"
check "three chains: their starts marked" test "$("$python" "$work/check_map.py" "$work/three.svg" "$work/three.png" \
  "$("$table" tests/data/three_chains.pdb | tail -1 | cut -f3)" 3)" = ok
check "the map names the potential" grep -q "$provenance" "$work/map.svg"

# Crowded labels: five residues side by side pulled out of the protein, each
# far from the others, score 0, the highest energies; their labels all want
# the same place. Measured in the font the SVG is drawn with, no two overlap.
awk '/^ATOM/ { r = substr($0, 23, 4) + 0
  if (r >= 60 && r <= 64) { $0 = substr($0, 1, 30) sprintf("%8.3f", substr($0, 31, 8) + 100 * (r - 59)) substr($0, 39) } }
  { print }' $native >"$work/crowded.pdb"
cat >"$work/check_labels.py" <<'PY'
import sys, xml.etree.ElementTree as ET
from PIL import ImageFont
svg_path, font_path, crowded = sys.argv[1], sys.argv[2], int(sys.argv[3])
font = ImageFont.truetype(font_path, 11)
boxes, near = [], 0
for e in ET.parse(svg_path).getroot().iter():
    if e.get("class") == "worst-label":
        x, y, width = float(e.get("x")), float(e.get("y")), font.getlength(e.text)
        boxes.append((x - width / 2, x + width / 2, y - 9, y + 2, e.text))
        near += e.text.split()[1] in {"60", "61", "62", "63", "64"}
overlaps = [(a[4], b[4]) for i, a in enumerate(boxes) for b in boxes[i + 1:]
            if a[0] < b[1] and b[0] < a[1] and a[2] < b[3] and b[2] < a[3]]
print("overlap: %s" % overlaps if overlaps else "%d labels, %d of the crowd" % (len(boxes), near)
      if near < crowded else "ok")
PY
"$residues" --energy --plot "$work/crowded.svg" "$work/crowded.pdb" >/dev/null
check "crowded labels: none overlaps another" test "$("$python" "$work/check_labels.py" "$work/crowded.svg" $font 3)" = ok
"$residues" --energy --range -0.2,0.2 --plot "$work/clamped.svg" $native >/dev/null
check "values clamped at the edge of --range: no label overlaps" \
  test "$("$python" "$work/check_labels.py" "$work/clamped.svg" $font 0)" = ok

# --range: the same y-scale, ticks and all, for two different models.
ticks() { grep -o '<text x="[0-9.]*" y="[0-9.]*" font-size="11.0" text-anchor="end"[^<]*<' "$1" | sort; }
"$residues" --range -3,3 --plot "$work/a.svg" $native >/dev/null
"$residues" --range -3,3 --plot "$work/b.svg" examples/decoy1_8.pdb >/dev/null
check "--range: two models on the same y-scale" test -n "$(ticks "$work/a.svg")" -a "$(ticks "$work/a.svg")" = "$(ticks "$work/b.svg")"
check "--range: and the plot names the potential" grep -q "$provenance" "$work/a.svg"

# PyMOL: the script loads the structure written, by its full path wherever
# PyMOL starts, colours it over the range and draws the legend; rendered to a
# picture with blue, white and red in it. A file name cannot make the script
# run anything.
mkdir "$work/odd; name"
"$residues" --range -2,2 --write-structure "$work/odd; name/coloured.pdb" --pymol "$work/colours.pml" \
  --chimerax "$work/colours.defattr" $native >"$work/native.tsv"
cat >"$work/render.pml" <<PML
@$work/colours.pml
png $work/pymol.png, width=400, height=300, ray=1
PML
(cd / && pymol -cq "$work/render.pml") >"$work/pymol.log" 2>&1
check "PyMOL renders the script without an error" test -s "$work/pymol.png" -a -z "$(grep -i 'error\|traceback' "$work/pymol.log")"
cat >"$work/check_png.py" <<'PY'
import sys
from PIL import Image
colours = Image.open(sys.argv[1]).convert("RGB").getcolors(1 << 20)
red = any(r > 150 and g < 100 and b < 100 for _, (r, g, b) in colours)
blue = any(b > 150 and r < 100 and g < 100 for _, (r, g, b) in colours)
print("ok" if red and blue else "red %s, blue %s" % (red, blue))
PY
check "PyMOL's picture has the colours of the range" test "$("$python" "$work/check_png.py" "$work/pymol.png")" = ok
# The legend lies beside the structure: rendered apart in the same view,
# none of its pixels falls on the structure's; and its title names the value.
cat >"$work/apart.pml" <<PML
@$work/colours.pml
disable pairscore_legend*
png $work/structure_only.png, width=400, height=300, ray=1
enable pairscore_legend*
disable pairscore
png $work/legend_only.png, width=400, height=300, ray=1
PML
(cd / && pymol -cq "$work/apart.pml") >"$work/pymol_apart.log" 2>&1
check "PyMOL: the legend's pixels do not cover the structure's" test "$("$python" - "$work/structure_only.png" "$work/legend_only.png" <<'PY'
import sys
from PIL import Image
def drawn(path):
    image = Image.open(path).convert("RGBA")
    background = image.getpixel((0, 0))
    return {(x, y) for x in range(image.width) for y in range(image.height) if image.getpixel((x, y)) != background}
structure, legend = drawn(sys.argv[1]), drawn(sys.argv[2])
print("ok" if structure and len(legend) > 200 and not structure & legend else
      "structure %d, legend %d, both %d" % (len(structure), len(legend), len(structure & legend)))
PY
)" = ok
check "the legend's title names the value and pairscore" grep -q 'residue quality (pairscore)' "$work/colours.pml"
check "the legend marks the probably-wrong threshold" grep -q '^pairscore_legend(-2, 2, .*, 0.75)$' "$work/colours.pml"
check "the script colours over --range and has a legend" \
  grep -q "^spectrum b, blue_white_red, pairscore, minimum=-2, maximum=2$" "$work/colours.pml"
check "and says which potential" grep -q "${provenance//;/,}" "$work/colours.pml"

# ChimeraX: a value for each residue scored, the table's quality, and the threshold named.
check "ChimeraX: each residue's value, as the table has it" test "$(grep -P '^\t/' "$work/colours.defattr" | cut -f3 |
  "$python" -c 'import sys; print(sum(1 for _ in sys.stdin))')" = 127 -a \
  "$(grep -P '^\t/A:1\t' "$work/colours.defattr" | cut -f3)" = \
  "$("$python" -c "print('%.6g' % float('$(awk -F'\t' '$3 == 1 {print $10}' "$work/native.tsv")'))")"
check "ChimeraX: the command that selects the residues above the threshold" \
  grep -q '^#   select ::pairscore_value>0.75$' "$work/colours.defattr"
check "ChimeraX: the header of an attribute file" \
  test "$(grep -v '^#' "$work/colours.defattr" | head -3 | tr '\n' '|')" = "attribute: pairscore_value|match mode: 1-to-1|recipient: residues|"

# The potential named: the structure's remark lines, the table's column.
check "the PDB remark names the potential" \
  grep -q "$provenance" <(grep '^REMARK   0' "$work/odd; name/coloured.pdb" | cut -c12- | tr '\n' ' ' | sed 's/  */ /g')
# Every text of the pictures within their width (a long footer wrapped, a
# long title shrunk), and no two chain names of a map of many short chains
# on each other; measured in DejaVu Sans, which the SVGs are drawn with.
cat >"$work/check_fit.py" <<'PY'
import re, sys
from PIL import ImageFont
import xml.etree.ElementTree as ET
font_path, problems = sys.argv[1], []
for path in sys.argv[2:]:
    root = ET.parse(path).getroot()
    width = float(root.get("width"))
    boxes = []
    for t in root.iter("{http://www.w3.org/2000/svg}text"):
        if t.get("transform"):
            continue  # the axis titles read upwards
        size = float(t.get("font-size"))
        length = ImageFont.truetype(font_path, 100).getlength(t.text or "") * size / 100
        x, y, anchor = float(t.get("x")), float(t.get("y")), t.get("text-anchor", "start")
        left = x - (length / 2 if anchor == "middle" else length if anchor == "end" else 0)
        if left < -0.5 or left + length > width + 0.5:
            problems.append("%s: '%s' runs from %.0f to %.0f of %.0f" % (path, t.text, left, left + length, width))
        if (t.text or "").startswith("chain "):
            boxes.append((y, left, left + length, t.text))
    for a in boxes:
        for b in boxes:
            if a < b and a[0] == b[0] and a[1] < b[2] and b[1] < a[2]:
                problems.append("%s: '%s' and '%s' overlap" % (path, a[3], b[3]))
print("\n".join(problems) or "ok")
PY
awk '/^ATOM/ { c = sprintf("%c", 65 + int((substr($0, 23, 4) - 1) / 4) % 26); $0 = substr($0, 1, 21) c substr($0, 23) } { print }' \
  $native >"$work/many_chains_and_a_long_name_that_would_run_past_the_edge_of_the_title_line_of_the_pictures.pdb"
DATADIR=data/ranking "$residues" --plot "$work/fit.svg" --pair-map "$work/fit.pairs.svg" \
  "$work/many_chains_and_a_long_name_that_would_run_past_the_edge_of_the_title_line_of_the_pictures.pdb" >/dev/null
check "every text within the pictures' width, and no chain names on each other" \
  test "$("$python" "$work/check_fit.py" "$font" "$work/fit.svg" "$work/fit.pairs.svg")" = ok

# Hostile names: an input name with line breaks and Python in it, bytes that
# are not UTF-8 and a non-character, into a folder of a non-ASCII name. No
# output name holds a control character, every PyMOL script loads its
# structure in PyMOL and runs nothing else, every SVG is well-formed XML.
mkdir "$work/hostile" "$work/Résultats" "$work/pymol_cwd"
names=($'n\nimport os\nos.system("touch X")\n.pdb' $'bad\xff\xfe name.pdb' $'odd\xef\xbf\xbe\x01.pdb')
for n in "${names[@]}"; do cp $native "$work/hostile/$n"; done
r="$work/Résultats"
"$residues" --write-structure "$r/s" --pymol "$r/p" --chimerax "$r/c" --plot "$r/v" --pair-map "$r/m" \
  "$work/hostile/"* >/dev/null 2>"$work/err"
check "hostile names: written, status 0" test $? = 0 -a "$(find "$r" -type f | wc -l)" = 15
check "no output name holds a control character" test -z "$(find "$r" -name '*[[:cntrl:]]*')"
check "nor a byte that is not UTF-8" test -z "$(find "$r" -type f -print0 | LC_ALL=C.UTF-8 xargs -0 -n1 printf '%s\n' | iconv -f UTF-8 -t UTF-8 2>&1 >/dev/null)"
loaded=0
for script in "$r"/p/*.pml; do
  (cd "$work/pymol_cwd" && pymol -cq "$script" -d 'print("ATOMS", cmd.count_atoms("pairscore"))') >"$work/pymol_hostile.log" 2>&1
  grep -q '^ATOMS [1-9]' "$work/pymol_hostile.log" && loaded=$((loaded + 1))
done
check "PyMOL loads the structure of each of the three scripts" test $loaded = 3
check "and runs nothing from a name" test -z "$(find "$work" -name X)"
check "every SVG is well-formed XML" "$python" -c '
import sys, xml.etree.ElementTree as ET
for path in sys.argv[1:]:
    ET.parse(path)' "$r"/v/*.svg "$r"/m/*.svg
# A chain identifier with a line break (mmCIF can hold one) is no line of its own.
"$python" - "$native" "$work/chain_break.cif" <<'PY'
import sys
rows = []
for line in open(sys.argv[1]):
    if line.startswith("ATOM"):
        chain = ";A\nB\n;" if int(line[22:26]) <= 3 else "A"
        rows.append("ATOM %s %s %s %s %s %s %s\n" % (line[12:16].split()[0], line[17:20], chain if chain == "A" else "\n" + chain + "\n",
                                                  line[22:26].strip(), line[30:38], line[38:46], line[46:54]))
open(sys.argv[2], "w").write("data_t\nloop_\n_atom_site.group_PDB\n_atom_site.label_atom_id\n_atom_site.label_comp_id\n"
                             "_atom_site.auth_asym_id\n_atom_site.auth_seq_id\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n"
                             "_atom_site.Cartn_z\n" + "".join(rows))
PY
"$residues" --chimerax "$work/chain_break.defattr" "$work/chain_break.cif" >/dev/null 2>"$work/err"
check "ChimeraX: a chain with a line break is left out, with a warning" \
  test -n "$(grep '3 residues of .* left out of' "$work/err")" -a \
  -z "$(grep -v -E '^#|^attribute: |^match mode: |^recipient: |^'$'\t''/A:[0-9]+'$'\t''[-0-9.e]+$' "$work/chain_break.defattr")"

check "pairscore-table names the pair-count file and its CRC-32" \
  test "$("$table" $native | cut -f20 | tr '\n' '|')" = "potential|kivex.1 CRC-32 $crc|"
finish
