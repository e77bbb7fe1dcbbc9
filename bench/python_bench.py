"""Scoring decoys from Python: from arrays in one process, against one
pairscore process per model and against one pairscore process for all of
them. Prints the time per model of each; the totals must agree.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py [--repeat N]

Run from the repository root after building. The models are the shared small
decoy set when it is there (../shared/structures/decoys-small), else the
bundled examples."""

import glob
import os
import statistics
import subprocess
import sys
import time

import numpy

import pairscore


def arrays(path):
    """A plain reading of the ATOM records of a file of one model and one conformer."""
    names, atoms, index, xyz = [], [], [], []
    for line in open(path):
        if line.startswith("ENDMDL"):
            break
        if line.startswith("ATOM"):
            names.append(line[17:20])
            atoms.append(line[12:16].strip())
            index.append(hash(line[21:27]))
            xyz.append([float(line[30:38]), float(line[38:46]), float(line[46:54])])
    return names, atoms, index, numpy.array(xyz, dtype=numpy.float64)


def median_seconds(run, repeat):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    repeat = int(sys.argv[sys.argv.index("--repeat") + 1]) if "--repeat" in sys.argv else 5
    models = sorted(glob.glob("../shared/structures/decoys-small/*.pdb")) or sorted(glob.glob("examples/decoy*.pdb"))
    program = os.path.join("build", "pairscore")
    env = {**os.environ, "DATADIR": "data"}
    potential = pairscore.Potential("data")
    loaded = [arrays(m) for m in models]  # as a pipeline holds them: already in memory

    in_process = median_seconds(lambda: [potential.score(*a) for a in loaded], repeat)
    per_model = median_seconds(lambda: [subprocess.run([program, m], env=env, check=True, capture_output=True)
                                        for m in models], repeat)
    one_batch = median_seconds(lambda: subprocess.run([program, *models], env=env, check=True, capture_output=True),
                               repeat)

    totals = [potential.score(*a) for a in loaded]
    printed = subprocess.run([program, *models], env=env, check=True, capture_output=True, text=True).stdout.split()
    assert ["%f" % t for t in totals] == printed[1::2], "the in-process totals differ from pairscore's"

    n = len(models)
    print("pairscore from Python: %d models, median of %d runs" % (n, repeat))
    print("  in process, from arrays              %8.3f ms a model" % (1e3 * in_process / n))
    print("  one pairscore process per model      %8.3f ms a model" % (1e3 * per_model / n))
    print("  one pairscore process for all models %8.3f ms a model (start-up included)" % (1e3 * one_batch / n))


if __name__ == "__main__":
    main()
