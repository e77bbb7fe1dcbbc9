#!/usr/bin/env bash
# The Snakemake workflow: a list and a folder scored in chunks on two cores
# give the table of one plain pairscore-table run, byte for byte (unreadable
# files among them); and the Dask recipe scores with the Python module on a
# local cluster as the module does in one process. Each part is skipped
# (exit 77 when both are) where Debian's snakemake or python3-distributed is
# missing.
#   usage: workflow_test.sh PROGRAM_DIR SOURCE_DIR [PYTHONPATH_OF_THE_MODULE]
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs=$(readlink -f "$1")
cd "$2" || exit 1
source_dir=$PWD
module=${3:+$(readlink -f "$3")}
export DATADIR=$source_dir/data
ran=0

if command -v snakemake >/dev/null; then
  ran=1
  mkdir "$work/folder"
  for f in examples/*.pdb tests/data/*.pdb; do cp "$f" "$work/folder/"; done
  printf '%s\n' "$source_dir"/examples/*.pdb missing.pdb "$source_dir"/tests/data/*.pdb "$source_dir"/examples/native.pdb \
    >"$work/list.txt"
  "$programs/pairscore-table" -l "$work/list.txt" >"$work/plain.tsv" 2>/dev/null
  snakemake -s workflow/Snakefile --cores 2 --directory "$work/run" --quiet \
    --config list="$work/list.txt" chunk=7 threads=2 programs="$programs" out="$work/chunked.tsv" \
    >"$work/snakemake.log" 2>&1
  check "Snakemake, a list in chunks of 7 on 2 cores: status 0" test $? = 0 || tail -20 "$work/snakemake.log"
  check "the chunks' tables gathered: one plain run's table, byte for byte" cmp -s "$work/plain.tsv" "$work/chunked.tsv"
  check "in several chunks" test "$(ls "$work"/chunked.tsv.chunks/*.tsv | wc -l)" -gt 2
  find "$work/folder" -type f | sort >"$work/folder.txt"
  "$programs/pairscore-table" -l "$work/folder.txt" >"$work/plain_folder.tsv" 2>/dev/null
  snakemake -s workflow/Snakefile --cores 2 --directory "$work/run" --quiet \
    --config folder="$work/folder" chunk=5 programs="$programs" out="$work/folder.tsv" >"$work/snakemake.log" 2>&1
  check "Snakemake, a folder: the table of its files sorted, byte for byte" cmp -s "$work/plain_folder.tsv" "$work/folder.tsv"
else
  echo "skipped part: no snakemake (Debian's snakemake; tools/install-deps.sh --check installs it)"
fi

if [[ -n $module ]] && /usr/bin/python3 -c 'import distributed' 2>/dev/null; then
  ran=1
  # The workers are processes of their own, which start from a file (not from standard input).
  cat >"$work/dask_check.py" <<'PY'
import sys
import pairscore
import pairscore_dask
from distributed import Client, LocalCluster

if __name__ == "__main__":
    datadir, paths = sys.argv[1], sys.argv[2:]
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            Client(cluster) as client:
        got = pairscore_dask.score_files(client, paths, datadir, chunk=5)
        loads = pairscore_dask.potentials_loaded(client)
    potential = pairscore.Potential(datadir)
    want = []
    for path in paths:
        try:
            want.append((path, potential.score_file(path).hex()))
        except (OSError, ValueError):
            want.append((path, None))
    got = [(path, None if total is None else total.hex()) for path, total in got]
    print("ok" if got == want and sum(loads.values()) <= 2 else "got %r, want %r, loads %r" % (got, want, loads))
PY
  result=$(cd "$work" && PYTHONPATH="$module:$source_dir/workflow" timeout 300 /usr/bin/python3 "$work/dask_check.py" "$DATADIR" \
    "$source_dir"/examples/*.pdb "$source_dir"/tests/data/*.pdb missing.pdb 2>"$work/dask.log")
  check "Dask, two worker processes: the module's totals, bit for bit, the potential loaded once per worker" \
    test "$result" = ok || { echo "$result"; tail -5 "$work/dask.log"; }
else
  echo "skipped part: no Python module or no python3-distributed (tools/install-deps.sh --check installs it)"
fi

if [[ $ran == 0 ]]; then
  echo "skipped: neither snakemake nor the Python module with python3-distributed is here"
  exit 77
fi
finish
