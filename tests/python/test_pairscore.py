"""The Python module against the pairscore programs: the same totals bit for
bit (read from the exact hexadecimal dump of the build's dump-scores), from
files and from arrays, in threads, and the README's examples as written."""

import ast
import errno
import glob
import os
import re
import subprocess

import numpy
import pytest

import pairscore

SOURCE = os.environ["PAIRSCORE_SOURCE_DIR"]
BUILD = os.environ["PAIRSCORE_BUILD_DIR"]
DATA = os.path.join(SOURCE, "data")
SHARED = os.path.join(SOURCE, "..", "shared", "structures", "realworld")


def structure_files():
    files = sorted(glob.glob(os.path.join(SOURCE, "examples", "*.pdb")))
    files += sorted(glob.glob(os.path.join(SOURCE, "tests", "data", "*.pdb")))
    files += sorted(glob.glob(os.path.join(SHARED, "*")))  # when present
    return files


def exact_totals(files, datadir=DATA):
    """Each file's total as the command-line build computes it: pooled and -nosym."""
    out = subprocess.run([os.path.join(BUILD, "dump-scores"), datadir, *files], check=True, capture_output=True,
                         text=True).stdout.splitlines()[3:]
    totals = {}
    for line, path in zip(out, files):
        fields = line[len(path) + 1:].split()
        totals[path] = None if fields == ["not", "scored"] else tuple(float.fromhex(f) for f in fields)
    return totals


@pytest.fixture(scope="module")
def potential():
    return pairscore.Potential(DATA)


@pytest.mark.parametrize("datadir", [DATA, os.path.join(DATA, "refined"), os.path.join(DATA, "ranking")])
def test_files_score_as_the_command_line_does(datadir):
    files = structure_files()
    potential = pairscore.Potential(datadir)
    apart = pairscore.Potential(datadir, symmetrize=False)
    for path, want in exact_totals(files, datadir).items():
        if want is None:
            with pytest.raises(pairscore.NoResidueError, match="no ATOM records in file|no protein atoms in file"):
                potential.score_file(path)
            continue
        assert potential.score_file(path).hex() == want[0].hex(), path
        assert apart.score_file(path).hex() == want[1].hex(), path


def pdb_arrays(path):
    """A plain reading of a file with one model and no alternate locations."""
    names, atoms, index, xyz = [], [], [], []
    for line in open(path):
        if line.startswith("ATOM"):
            names.append(line[17:20])
            atoms.append(line[12:16].strip())
            index.append(hash(line[21:27]))
            xyz.append([float(line[30:38]), float(line[38:46]), float(line[46:54])])
    return names, atoms, index, numpy.array(xyz)


def test_arrays_score_as_the_file_does_in_any_memory_order(potential):
    path = os.path.join(SOURCE, "examples", "native.pdb")
    names, atoms, index, xyz = pdb_arrays(path)
    want = potential.score_file(path).hex()
    wide = numpy.zeros((len(xyz), 6))
    wide[:, ::2] = xyz
    for layout in (xyz, numpy.asfortranarray(xyz), wide[:, ::2], xyz[::-1].copy()[::-1]):
        assert potential.score(names, atoms, index, layout).hex() == want
    assert potential.score(tuple(names), list(atoms), numpy.array(index), xyz).hex() == want
    rows = potential.residue_energies(names, atoms, index, xyz)
    assert [r[4] for r in rows] == [r[4] for r in potential.residue_energies(path)]


@pytest.mark.parametrize("change, message", [
    (lambda a: (a[0][:-1], a[1], a[2], a[3]), "one entry per atom"),
    (lambda a: (a[0], a[1], a[2][:-1], a[3]), "one entry per atom"),
    (lambda a: (a[0], a[1], a[2], a[3][:, :2].copy()), "shape"),
    (lambda a: (a[0], a[1], a[2], a[3][:-1]), "shape"),
    (lambda a: (a[0], a[1], a[2], a[3].astype(numpy.float32)), "float64"),
    (lambda a: (a[0], a[1], a[2], a[3].tolist()), "float64"),
    (lambda a: ([], [], [], numpy.zeros((0, 3))), "no atoms"),
])
def test_wrong_inputs_raise(potential, change, message):
    arrays = pdb_arrays(os.path.join(SOURCE, "tests", "data", "ala_gly.pdb"))
    with pytest.raises(ValueError, match=message):
        potential.score(*change(arrays))


def test_residue_energies_are_those_of_pairscore_residues(potential):
    path = os.path.join(SOURCE, "tests", "data", "microheterogeneity.pdb")
    table = subprocess.run([os.path.join(BUILD, "pairscore-residues"), path], check=True, capture_output=True,
                           text=True, env={**os.environ, "DATADIR": DATA}).stdout.splitlines()[1:]
    rows = [[path, chain, number, insertion, name, energy]
            for chain, number, insertion, name, energy in potential.residue_energies(path)]
    # The table's energies read back to the same doubles.
    assert rows == [line.split("\t")[:5] + [float(line.split("\t")[5])] for line in table]


def test_threads_give_the_totals_of_one_thread_in_input_order(potential):
    files = [f for f in structure_files() if "no_atoms" not in f and "a_structure" not in f and "dna_only" not in f]
    one = [potential.score_file(f) for f in files]
    assert potential.score_files(files, threads=3) == one
    assert potential.score_files(list(reversed(files)), threads=2) == list(reversed(one))
    with pytest.raises(OSError, match="missing.pdb"):
        potential.score_files(files + [os.path.join(SOURCE, "missing.pdb")], threads=2)


def test_loading_errors_carry_the_command_line_diagnostics(tmp_path):
    with pytest.raises(FileNotFoundError, match=re.escape("Fail to open file: %s/amino.dat" % tmp_path)):
        pairscore.Potential(str(tmp_path))
    (tmp_path / "amino.dat").write_text(open(os.path.join(DATA, "amino.dat")).read())
    (tmp_path / "kivex.1").write_text("bin 0 has no colon\n")
    with pytest.raises(ValueError, match="Error, bin 0 has no colon"):
        pairscore.Potential(str(tmp_path))
    loaded = pairscore.Potential.from_files(os.path.join(DATA, "amino.dat"), os.path.join(DATA, "kivex.1"))
    assert loaded.nkind == 167 and loaded.symmetrize
    assert pairscore.Potential.default().score_file(os.path.join(SOURCE, "examples", "1ejg.pdb")) == \
        loaded.score_file(os.path.join(SOURCE, "examples", "1ejg.pdb"))


def test_a_potential_states_its_form(potential):
    assert potential.form == {"min_separation": 1, "max_distance": 15.0, "pseudocount": 0.0}
    refined = pairscore.Potential(os.path.join(DATA, "refined"))
    assert refined.form == {"min_separation": 3, "max_distance": 12.0, "pseudocount": 1.0}
    same = pairscore.Potential.from_files(os.path.join(DATA, "amino.dat"), os.path.join(DATA, "refined", "kivex.1"),
                                          form_path=os.path.join(DATA, "refined", "form.txt"))
    path = os.path.join(SOURCE, "examples", "native.pdb")
    assert same.score_file(path) == refined.score_file(path) != potential.score_file(path)
    assert potential.terms == {} == refined.terms
    ranking = pairscore.Potential(os.path.join(DATA, "ranking"))
    assert ranking.form == {"min_separation": 2, "max_distance": 12.0, "pseudocount": 1.0}
    assert ranking.terms == {"burial": (2.5, 0.1), "orientation": (10.0, 1.0), "local": (28.0, 1.0)}
    row = ranking.table([path])[0]
    assert row["total"] == ((row["pair"] + row["burial"]) + row["orientation"]) + row["local"] == ranking.score_file(path)
    classic = potential.table([path])[0]
    assert classic["burial"] is None and classic["local"] is None and classic["pair"] == classic["total"]
    assert sum(r[4] for r in ranking.residue_energies(path)) == pytest.approx(row["total"], rel=1e-12)


def test_documented_and_typed():
    assert "bit for bit" in pairscore.__doc__
    assert "float64" in pairscore.Potential.score.__doc__
    # The stubs parse, and name every public call of the module and of Potential.
    stubs = ast.parse(open(os.path.join(os.path.dirname(pairscore.__file__), "pairscore.pyi")).read())
    typed = {node.name for node in ast.walk(stubs) if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    typed |= {node.target.id for node in ast.walk(stubs) if isinstance(node, ast.AnnAssign)}
    public = {name for name in dir(pairscore.Potential) if not name.startswith("_")}
    public |= {name for name in dir(pairscore) if not name.startswith("_") and name not in ("Path",)}
    assert public <= typed, public - typed


def readme_block(after, document="doc/library.md"):
    """The indented code block that follows the line of the document containing `after`."""
    lines = open(os.path.join(SOURCE, document)).read().split("\n")
    start = next(k for k, line in enumerate(lines) if after in line) + 1
    block = []
    for line in lines[start:]:
        if line.startswith("    ") or (block and line == ""):
            block.append(line[4:])
        elif block:
            break
    return "\n".join(block)


def test_the_readme_examples_run_as_written(capsys):
    os.chdir(SOURCE)
    exec(compile(readme_block("scored from a gemmi structure"), "README", "exec"), {})
    printed = capsys.readouterr().out.split()
    assert len(printed) == 4  # two models, a name and a total each


def test_a_batch_with_files_that_cannot_be_scored(potential, tmp_path):
    (tmp_path / "damaged.gz").write_bytes(b"\x1f\x8b" + b"not gzip" * 10)
    native = os.path.join(SOURCE, "examples", "native.pdb")
    files = [native, str(tmp_path / "missing.pdb"), os.path.join(SOURCE, "tests", "data", "no_atoms", "empty.pdb"),
             str(tmp_path / "damaged.gz"), str(tmp_path), native]
    with pytest.raises(FileNotFoundError, match="missing.pdb"):
        potential.score_files(files, threads=2)
    scores = potential.score_files(files, threads=2, errors="skip")
    total = potential.score_file(native)
    assert list(scores) == [total, None, None, None, None, total]
    assert sorted(scores.errors) == [1, 2, 3, 4]
    assert isinstance(scores.errors[1], FileNotFoundError) and scores.errors[1].filename == files[1]
    assert isinstance(scores.errors[2], pairscore.NoResidueError) and isinstance(scores.errors[2], ValueError)
    assert isinstance(scores.errors[3], pairscore.FormatError)
    assert isinstance(scores.errors[3], OSError) and isinstance(scores.errors[3], ValueError)
    assert isinstance(scores.errors[4], IsADirectoryError)
    with pytest.raises(ValueError, match="errors"):
        potential.score_files(files, errors="ignore")


def test_files_with_nothing_to_score_and_files_too_large(potential, tmp_path, monkeypatch):
    no_atoms = os.path.join(SOURCE, "tests", "data", "no_atoms")
    for name in ("waters_as_atom.pdb", "nan_coordinates.pdb", "atomic_lines.pdb"):
        with pytest.raises(pairscore.NoAtomsError, match="no protein atoms in file"):
            potential.score_file(os.path.join(no_atoms, name))
    with pytest.raises(pairscore.NoResidueError, match="no protein atoms among the atoms given"):
        potential.score(["HOH", "HOH"], ["O", "O"], [1, 2], numpy.zeros((2, 3)))
    lines = open(os.path.join(SOURCE, "tests", "data", "formats", "ala_gly.cif")).readlines()
    (tmp_path / "headless.cif").write_text("".join(lines[1:]))
    with pytest.raises(pairscore.FormatError, match="CIF without its data_ block header"):
        potential.score_file(tmp_path / "headless.cif")
    native = os.path.join(SOURCE, "examples", "native.pdb")
    monkeypatch.setenv("PAIRSCORE_MAX_FILE_SIZE", "10K")
    with pytest.raises(OSError, match="too large: more than 10240 bytes") as raised:
        potential.score_file(native)
    assert raised.value.errno == errno.EFBIG and raised.value.filename == native
    assert potential.score_files([native, os.path.join(SOURCE, "tests", "data", "ala_gly.pdb")], errors="skip")[0] is None
    monkeypatch.setenv("PAIRSCORE_MAX_FILE_SIZE", "lots")
    with pytest.raises(ValueError, match="PAIRSCORE_MAX_FILE_SIZE"):
        potential.score_files([native])


CTRL_C = """
import os, sys, time
import pairscore
potential = pairscore.Potential(sys.argv[1])
files = [sys.argv[2]] * 200000
print("started", flush=True)
try:
    getattr(potential, sys.argv[3])(files, threads=int(sys.argv[4]))
except KeyboardInterrupt:
    print("interrupted", time.monotonic(), flush=True)
    sys.exit(0)
print("finished", flush=True)
"""


@pytest.mark.parametrize("call, threads", [("score_files", 1), ("score_files", 3), ("table", 2)])
def test_ctrl_c_stops_a_batch_within_a_second(tmp_path, call, threads):
    import signal
    import sys
    import time
    (tmp_path / "ctrl_c.py").write_text(CTRL_C)
    native = os.path.join(SOURCE, "examples", "native.pdb")
    child = subprocess.Popen([sys.executable, str(tmp_path / "ctrl_c.py"), DATA, native, call, str(threads)],
                             stdout=subprocess.PIPE, text=True)
    assert child.stdout.readline().strip() == "started"
    time.sleep(0.5)
    child.send_signal(signal.SIGINT)
    sent = time.monotonic()
    out, _ = child.communicate(timeout=30)
    assert out.startswith("interrupted"), out
    assert float(out.split()[1]) - sent < 1.0


def test_paths_may_be_any_path_like(potential):
    import pathlib
    data, native = pathlib.Path(DATA), pathlib.Path(SOURCE) / "examples" / "native.pdb"
    by_path = pairscore.Potential(data)
    assert by_path.score_file(native) == potential.score_file(str(native))
    assert by_path.score_files([native, str(native).encode()]) == [potential.score_file(str(native))] * 2
    assert pairscore.Potential.from_files(data / "amino.dat", data / "kivex.1").nkind == 167
    assert by_path.table([native])[0]["file"] == str(native)
    with pytest.raises(TypeError):
        potential.score_files(str(native))  # one path, not a list of them


def test_version_and_repr(potential):
    out = subprocess.run([os.path.join(BUILD, "pairscore-table"), "--version"], capture_output=True, text=True,
                         env={**os.environ, "DATADIR": DATA}).stdout
    assert out.split()[1] == pairscore.__version__
    assert repr(potential) == "<pairscore.Potential %s/kivex.1, 167 kinds, classic form, pooled>" % DATA
    refined = pairscore.Potential(os.path.join(DATA, "refined"), symmetrize=False)
    assert "form min-separation=3;max-distance=12;pseudocount=1, orders apart>" in repr(refined)


def test_table_gives_the_rows_of_pairscore_table(tmp_path):
    import csv
    d = os.path.join(SOURCE, "tests", "data")
    files = [os.path.join(d, f) for f in ("nmr_two_models.pdb", "altloc_conformers.pdb", "dna_only.pdb",
                                          "md_style_names.pdb", os.path.join("no_atoms", "hetatm_only.pdb"),
                                          os.path.join("table", "selenomethionine.pdb"))]
    files.append(str(tmp_path / "missing.pdb"))
    for aliases in (False, True):
        options = ["--aliases"] if aliases else []
        out = subprocess.run([os.path.join(BUILD, "pairscore-table"), *options, *files], capture_output=True,
                             text=True, env={**os.environ, "DATADIR": DATA}).stdout
        want = list(csv.DictReader(out.splitlines(), delimiter="\t"))
        rows = pairscore.table(files, threads=2, potential=pairscore.Potential(DATA), aliases=aliases)
        assert [list(row) for row in rows] == [list(row) for row in want]
        for row, expected in zip(rows, want):
            for key, value in row.items():
                text = expected[key]
                if value is None:
                    assert text in ("", "-"), (key, text)
                elif isinstance(value, float):
                    assert value == float(text), key
                else:
                    assert str(value) == text, key


def test_aliases_read_the_names_of_simulation_packages(potential, tmp_path):
    md = os.path.join(SOURCE, "tests", "data", "md_style_names.pdb")
    native = os.path.join(SOURCE, "examples", "native.pdb")
    assert potential.score_file(md, aliases=True) == potential.score_file(native)
    assert potential.score_file(md) != potential.score_file(native)
    assert potential.score_files([md], aliases=True) == [potential.score_file(native)]
    names = ["MSE", "MSE", "HIE", "ILE"]
    atoms = ["CA", "SE", "CA", "CD"]
    xyz = numpy.array([[0, 0, 0], [1.5, 0, 0], [6, 0, 0], [9, 0, 0.0]])
    renamed = potential.score(["MET", "MET", "HIS", "ILE"], ["CA", "SD", "CA", "CD1"], [1, 1, 2, 3], xyz)
    assert potential.score(names, atoms, [1, 1, 2, 3], xyz, aliases=True) == renamed


def test_the_default_potential_is_found_as_the_programs_find_it(monkeypatch, tmp_path):
    native = os.path.join(SOURCE, "examples", "native.pdb")
    monkeypatch.setenv("DATADIR", os.path.join(DATA, "refined"))
    program = subprocess.run([os.path.join(BUILD, "pairscore"), native], capture_output=True, text=True).stdout
    assert program == "%s %f\n" % (native, pairscore.Potential.default().score_file(native))
    assert pairscore.Potential.default().form["min_separation"] == 3
    monkeypatch.setenv("DATADIR", str(tmp_path))
    with pytest.raises(FileNotFoundError, match="%s/amino.dat .*DATADIR" % tmp_path):
        pairscore.Potential.default()
    monkeypatch.delenv("DATADIR")
    assert pairscore.Potential.default().nkind == 167  # installed or the source tree's
    assert pairscore.Potential.default(refined=True).form["max_distance"] == 12
    assert pairscore.Potential.default(ranking=True).terms["local"] == (28.0, 1.0)
    with pytest.raises(ValueError, match="ask for one"):
        pairscore.Potential.default(refined=True, ranking=True)


def interface_rows(*arguments):
    import csv
    out = subprocess.run([os.path.join(BUILD, "pairscore-interface"), *arguments], capture_output=True, text=True,
                         env={**os.environ, "DATADIR": DATA}).stdout
    return list(csv.DictReader(out.splitlines(), delimiter="\t"))


def test_chain_energies_and_interfaces_are_those_of_the_programs(potential):
    three = os.path.join(SOURCE, "tests", "data", "three_chains.pdb")
    chains, matrix = potential.chain_energies(three)
    assert chains == ["A", "B", "C"] and matrix.shape == (3, 3) and matrix.dtype == numpy.float64
    assert numpy.all(numpy.tril(matrix, -1) == 0)
    assert abs(matrix.sum() - potential.score_file(three)) <= 1e-12 * numpy.abs(matrix).sum()
    rows = potential.interface(three)
    want = interface_rows(three)
    assert [(r["side_a"], r["side_b"]) for r in rows] == [(w["side_a"], w["side_b"]) for w in want]
    for row, expected in zip(rows, want):
        assert row["energy"] == float(expected["energy"])
        assert (row["contacts"], row["residues_a"], row["residues_b"]) == \
            (int(expected["contacts"]), int(expected["residues_a"]), int(expected["residues_b"]))
        assert row["energy_per_contact_residue"] == float(expected["energy_per_contact_residue"])
    merged = potential.interface(three, groups="A,B:C")
    assert merged["energy"] == float(interface_rows("-g", "A,B:C", three)[0]["energy"])
    assert {side for side, *_ in merged["residues"]} == {"A,B", "C"}
    with pytest.raises(ValueError, match="no chain D"):
        potential.interface(three, groups="A:D")


@pytest.mark.parametrize("ranking", [False, True])
def test_residue_pairs_are_those_of_pairscore_residues_and_add_up_to_the_total(tmp_path, ranking):
    import csv
    pytest.importorskip("scipy")
    potential = pairscore.Potential.default(ranking=True) if ranking else pairscore.Potential(DATA)
    datadir = os.path.join(DATA, "ranking") if ranking else DATA
    path = os.path.join(SOURCE, "examples", "native.pdb")
    pairs_path = tmp_path / "pairs.tsv"
    subprocess.run([os.path.join(BUILD, "pairscore-residues"), "--pairs", str(pairs_path), path], check=True,
                   capture_output=True, env={**os.environ, "DATADIR": datadir})
    want = list(csv.DictReader(open(pairs_path, newline=""), delimiter="\t"))
    residues, energy, contacts = potential.residue_pairs(path)
    assert energy.shape == contacts.shape == (len(residues), len(residues))
    numbers = [number for _, number, _, _ in residues]
    coo = energy.tocoo()
    got = sorted(zip(coo.row.tolist(), coo.col.tolist(), coo.data.tolist()))
    assert got == [(numbers.index(w["residue_a"]), numbers.index(w["residue_b"]), float(w["energy"])) for w in want]
    assert all(a <= b for a, b, _ in got)
    # A residue's own terms sit on the diagonal, in a potential with terms only.
    assert any(a == b for a, b, _ in got) == ranking
    counts = contacts.tocoo()
    assert {(a, b): v for a, b, v in zip(counts.row.tolist(), counts.col.tolist(), counts.data.tolist())} == \
        {(numbers.index(w["residue_a"]), numbers.index(w["residue_b"])): float(w["contacts"]) for w in want
         if w["contacts"] != "0"}
    total = potential.score_file(path)
    assert abs(energy.sum() - total) <= 1e-12 * abs(energy).sum()
    names, atoms, index, xyz = pdb_arrays(path)
    by_arrays = potential.residue_pairs(names, atoms, index, xyz)
    assert (by_arrays[1] != energy).nnz == 0 and (by_arrays[2] != contacts).nnz == 0


def test_every_model_as_the_programs_read_them(potential):
    models = os.path.join(SOURCE, "tests", "data", "models_with_alternates.pdb")
    totals = potential.score_file(models, models="all")
    rows = pairscore.table([models], potential=potential, models="all")
    assert [number for number, _ in totals] == [3, 5, 9] == [row["model"] for row in rows]
    assert [total for _, total in totals] == [row["total"] for row in rows]
    assert totals[0][1] == potential.score_file(models)
    assert potential.score_files([models], models="all") == [totals]
    per_model = potential.interface(models, groups="A:B", models="all")
    assert [(n, row["energy"]) for n, row in per_model] == \
        [(int(r["model"]), float(r["energy"])) for r in interface_rows("--models", "all", "-g", "A:B", models)]
    assert [n for n, _ in potential.residue_energies(models, models="all")] == [3, 5, 9]
    with pytest.raises(ValueError, match="models"):
        potential.score_file(models, models="every")


def test_arrays_take_a_chain_per_atom(potential):
    path = os.path.join(SOURCE, "tests", "data", "three_chains.pdb")
    names, atoms, chains, index, xyz = [], [], [], [], []
    for line in open(path):
        if line.startswith("ATOM"):
            names.append(line[17:20])
            atoms.append(line[12:16].strip())
            chains.append(line[21])
            index.append(int(line[22:26]))
            xyz.append([float(line[30:38]), float(line[38:46]), float(line[46:54])])
    xyz = numpy.array(xyz)
    assert potential.score(names, atoms, index, xyz, chains=chains) == potential.score_file(path)
    by_file, by_arrays = potential.chain_energies(path), potential.chain_energies(names, atoms, index, xyz, chains)
    assert by_file[0] == by_arrays[0] and (by_file[1] == by_arrays[1]).all()
    assert potential.interface(names, atoms, index, xyz, chains, groups="A:B,C")["energy"] == \
        potential.interface(path, groups="A:B,C")["energy"]
    with pytest.raises(ValueError, match="chains"):
        potential.score(names, atoms, index, xyz, chains=chains[:-1])


def test_residue_statistics_and_zscores_are_those_of_the_programs(potential):
    import csv
    stats = potential.residue_stats
    assert stats["structures"] == 521 and stats["form"] == "classic" and stats["counts"] == "kivex.1"
    count, mean, sd = stats["residues"]["TRP"]
    assert count > 0 and mean < stats["residues"]["GLY"][1] and sd > 0
    native = os.path.join(SOURCE, "examples", "native.pdb")
    out = subprocess.run([os.path.join(BUILD, "pairscore-residues"), native], capture_output=True, text=True,
                         env={**os.environ, "DATADIR": DATA}).stdout
    want = [(row["energy"], row["zscore"]) for row in csv.DictReader(out.splitlines(), delimiter="\t")]
    rows = potential.residue_energies(native, zscores=True)
    assert [(float(e), None if z == "-" else float(z)) for e, z in want] == [(r[4], r[5]) for r in rows]
    assert len(potential.residue_energies(native)[0]) == 5  # without zscores, as before
    # The quality column, from this potential and the ranking one, whichever of them is asked.
    want_quality = [None if row["quality"] == "-" else float(row["quality"])
                    for row in csv.DictReader(out.splitlines(), delimiter="\t")]
    ranking = pairscore.Potential(os.path.join(DATA, "ranking"))
    for of in (potential, ranking):
        assert [r[4] for r in of.residue_quality(native)] == want_quality
    assert any(q is not None and q > pairscore.PROBABLY_WRONG_QUALITY for q in want_quality)
    row = pairscore.table([native], potential=potential)[0]
    a, b, c = stats["total"]
    n = row["residues_scored"]
    assert abs(row["zscore"] - (row["total"] - (a + b * n)) / (c * n)) <= 1e-12 * abs(row["zscore"])
    apart = pairscore.Potential(DATA, symmetrize=False)
    assert apart.residue_stats is None and pairscore.table([native], potential=apart)[0]["zscore"] is None
    with pytest.raises(ValueError, match="no residue statistics"):
        apart.residue_energies(native, zscores=True)


def many_chains(path, chains):
    """One atom per chain, in pairs 4 A apart, the pairs 20 A apart."""
    with open(path, "w") as out:
        out.write("data_many\nloop_\n" + "".join("_atom_site.%s\n" % tag for tag in (
            "group_PDB", "label_comp_id", "auth_atom_id", "auth_asym_id", "auth_seq_id", "Cartn_x", "Cartn_y",
            "Cartn_z")))
        for c in range(chains):
            p = c // 2
            out.write("ATOM ALA CA C%d 1 %.1f %.1f %.1f\n" % (c, 20 * (p % 100) + 4 * (c % 2), 20 * (p // 100 % 100),
                                                             20 * (p // 10000)))
    return str(path)


def test_many_chains_give_a_sparse_matrix_of_the_pairs_found(potential, tmp_path, monkeypatch):
    import scipy.sparse
    path = many_chains(tmp_path / "many.cif", 100000)
    chains, matrix = potential.chain_energies(path)
    assert len(chains) == 100000 and chains[-1] == "C99999"
    assert isinstance(matrix, scipy.sparse.csr_array) and matrix.shape == (100000, 100000) and matrix.nnz == 50000
    assert matrix[99998, 99999] == matrix[0, 1] != 0 and matrix[1, 2] == 0
    assert matrix.sum() == pytest.approx(potential.score_file(path), rel=1e-12)
    with pytest.raises(ValueError, match="sparse=True"):
        potential.chain_energies(path, sparse=False)
    rows = potential.interface(path)
    assert len(rows) == 50000 and rows[-1]["side_a"] == "C99998" and rows[-1]["contacts"] == 1
    # A few chains: dense unless asked; without scipy, the entries themselves.
    small = many_chains(tmp_path / "small.cif", 6)
    chains, dense = potential.chain_energies(small)
    assert isinstance(dense, numpy.ndarray) and dense.shape == (6, 6)
    sparse = potential.chain_energies(small, sparse=True)[1]
    assert (sparse.toarray() == dense).all()
    monkeypatch.setitem(__import__("sys").modules, "scipy.sparse", None)
    entries = potential.chain_energies(small, sparse=True)[1]
    assert isinstance(entries, pairscore.SparseEntries) and entries.shape == (6, 6)
    assert list(entries.row) == [0, 2, 4] and list(entries.col) == [1, 3, 5]
    assert list(entries.data) == [dense[0, 1], dense[2, 3], dense[4, 5]]


def test_gemmi_converted_ter_inside_a_chain_scores_as_the_pdb_text(potential, tmp_path):
    """gemmi puts the residues after a TER inside a chain into entities that are not polymers."""
    import shutil
    if not shutil.which("gemmi"):
        pytest.skip("no gemmi program (Debian's gemmi) to convert with")
    pdb = tmp_path / "ter.pdb"
    lines, last = [], None
    for line in open(os.path.join(SOURCE, "examples", "native.pdb")):
        if line.startswith("ATOM"):
            number = int(line[22:26])
            if number != last and number % 17 == 0:
                lines.append("TER\n")
            last = number
            line = line[:72].rstrip("\n") + "\n"
        lines.append(line)
    pdb.write_text("".join(lines))
    cif = tmp_path / "ter.cif"
    subprocess.run(["gemmi", "convert", "--to=mmcif", str(pdb), str(cif)], check=True, capture_output=True)
    assert potential.score_file(str(cif)).hex() == potential.score_file(str(pdb)).hex()
    assert potential.residue_energies(str(cif)) == potential.residue_energies(str(pdb))
