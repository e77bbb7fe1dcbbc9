"""Scoring many structure files on a Dask cluster with the pairscore module.

Each worker process loads the potential once, the first time it is asked for
it, and keeps it for every later chunk of files; files go to the workers in
chunks, so that a task is far longer than its scheduling. Workers must be able
to import this module and pairscore (put both on their PYTHONPATH).

    from distributed import Client
    import pairscore_dask
    client = Client("scheduler:8786")           # or Client() for a local cluster
    totals = pairscore_dask.score_files(client, paths, "data/ranking")
"""

import functools

import pairscore


@functools.lru_cache(maxsize=None)
def _potential(datadir):
    # One per worker process and potential directory: lru_cache lives as long
    # as this module in the worker.
    _loads[datadir] = _loads.get(datadir, 0) + 1
    return pairscore.Potential(datadir)


_loads = {}


def _score_chunk(paths, datadir):
    potential = _potential(datadir)
    totals = []
    for path in paths:
        try:
            totals.append((path, potential.score_file(path)))
        except (OSError, ValueError):  # unreadable, or nothing to score: no total, as the tools give none
            totals.append((path, None))
    return totals


def score_files(client, paths, datadir, chunk=1000):
    """[(path, total or None)] in the order of `paths`; None for a file that
    cannot be read or holds nothing to score."""
    paths = list(paths)
    chunks = [paths[k:k + chunk] for k in range(0, len(paths), chunk)]
    futures = client.map(_score_chunk, chunks, datadir=datadir, pure=False)
    return [row for rows in client.gather(futures) for row in rows]


def _loads_here():
    return dict(_loads)


def potentials_loaded(client):
    """How often each worker loaded each potential (once, when it is kept)."""
    return {worker: sum(loads.values()) for worker, loads in client.run(_loads_here).items()}
