#!/usr/bin/env bash
# pip install . from a copy of the source tree, offline, into a fresh virtual
# environment made with Debian's python3 -m venv --system-site-packages (NumPy
# from Debian): the module imports, finds the potentials installed inside it
# with DATADIR unset, scores the examples bit for bit as the programs do, and
# pip uninstall leaves nothing behind.
#   usage: pip_install_test.sh PYTHON PROGRAM_DIR SOURCE_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
python=$1
programs=$(readlink -f "$2")
source_dir=$(readlink -f "$3")
if ! "$python" -c 'import ensurepip, setuptools, wheel' 2>/dev/null; then
  echo "skipped: $python has no venv, setuptools or wheel (python3-venv, python3-setuptools, python3-wheel)"
  exit 77
fi
# A copy, so that the build leaves the checkout as it was.
mkdir "$work/source"
(cd "$source_dir" && { git ls-files -co --exclude-standard 2>/dev/null || find . -path ./build\* -prune -o -type f -print; } |
  tar -cf - -T -) | tar -xf - -C "$work/source"
"$python" -m venv --system-site-packages "$work/env"
"$work/env/bin/pip" install --no-build-isolation --no-index --quiet "$work/source" >"$work/pip.log" 2>&1
check "pip install . builds and installs offline" test $? = 0 || cat "$work/pip.log"
site=$("$work/env/bin/python" -c 'import sysconfig; print(sysconfig.get_paths()["platlib"])')
check "the potentials are inside the package" test -s "$site/pairscore-data/kivex.1" -a -s "$site/pairscore-data/refined/form.txt"
cd "$work" || exit 1
cat >"$work/score.py" <<'PY'
import sys
import pairscore
potential = pairscore.Potential.default(ranking="--ranking" in sys.argv)
print(repr(potential))
for path in sys.argv[1:]:
    if not path.startswith("--"):
        print(path, repr(potential.score_file(path)))
PY
examples=("$source_dir"/examples/*.pdb)
env -u DATADIR "$work/env/bin/python" "$work/score.py" "${examples[@]}" >"$work/python.out" 2>&1
check "Potential.default() is the one inside the package" grep -q "$site/pairscore-data/kivex.1" "$work/python.out"
# The table's totals are written exactly (the shortest text that reads back as the same double).
DATADIR=$source_dir/data "$programs/pairscore-table" "${examples[@]}" | awk -F'\t' 'NR > 1 { print $1, $3 }' >"$work/table.out"
check "scores the examples bit for bit as the programs do" test "$(tail -n +2 "$work/python.out")" = "$(cat "$work/table.out")"
env -u DATADIR "$work/env/bin/python" "$work/score.py" --ranking "${examples[0]}" >"$work/ranking.out" 2>&1
check "and finds the ranking potential inside it too" grep -q "$site/pairscore-data/ranking/kivex.1" "$work/ranking.out"
"$work/env/bin/pip" uninstall --yes --quiet pairscore >/dev/null 2>&1
check "pip uninstall removes the module and its potentials" test -z "$(ls "$site" | grep -i pairscore)"
finish
