"""Knowledge-based atom-pair potential for protein structures, the same as the pairscore program."""

import os
from typing import Any, Iterable, Literal, Sequence, Union, overload

import numpy
import numpy.typing

__version__: str

Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
Models = Literal["first", "all"]
XYZ = numpy.typing.NDArray[numpy.float64]
Residue = tuple[str, str, str, str, float]
ResidueWithZ = tuple[str, str, str, str, float, float | None]
ResidueQuality = tuple[str, str, str, str, float | None]

PROBABLY_WRONG_QUALITY: float

class FormatError(OSError, ValueError):
    """A damaged gzip stream, mmCIF that is not valid CIF, or CIF without its data_ line."""

class NoResidueError(ValueError):
    """A coordinate file from which no residue was read."""

class NoAtomsError(NoResidueError):
    """A coordinate file with residues but no atom to score (DNA alone, waters as ATOM, coordinates not numbers)."""

class SparseEntries(tuple[Any, ...]):
    """A sparse matrix as its entries where scipy is not installed: row, col, data (NumPy arrays) and shape."""
    row: numpy.typing.NDArray[numpy.int64]
    col: numpy.typing.NDArray[numpy.int64]
    data: numpy.typing.NDArray[numpy.float64]
    shape: tuple[int, int]

class Scores(list[Any]):
    """The totals of score_files(errors="skip"); .errors maps the index of each file not scored to its exception."""
    errors: dict[int, Exception]

class Potential:
    """A pair potential: the atom-kind map, the observed pair counts, its form and the energies."""

    def __init__(self, datadir: Path, symmetrize: bool = True) -> None:
        """Loads DATADIR/amino.dat, DATADIR/kivex.1, and form.txt and residue-stats.txt when they are there."""
    @staticmethod
    def from_files(kinds_path: Path, counts_path: Path, symmetrize: bool = True,
                   form_path: Path | None = None, stats_path: Path | None = None) -> Potential:
        """Loads an atom-kind map and a pair-count file, in the form of form_path, with the statistics at stats_path."""
    @staticmethod
    def default(symmetrize: bool = True, refined: bool = False, ranking: bool = False) -> Potential:
        """$DATADIR's potential when it is set (as the programs), else the one installed with the module."""
    @property
    def symmetrize(self) -> bool:
        """Whether the two orders of a kind pair are pooled."""
    @property
    def nkind(self) -> int:
        """The number of atom kinds of the map."""
    @property
    def form(self) -> dict[str, float]:
        """min_separation, max_distance and pseudocount; the classic form is 1, 15.0, 0.0."""
    @property
    def terms(self) -> dict[str, tuple[float, float]]:
        """The residue-level terms beside the pair table, name: (weight, pseudocount); {} for none."""
    @property
    def residue_stats(self) -> dict[str, Any] | None:
        """residues {name: (count, mean, sd)}, total (a, b, c), lengths (fewest, most), structures, counts, form."""
    @overload
    def score_file(self, path: Path, aliases: bool = False, models: Literal["first"] = "first") -> float: ...
    @overload
    def score_file(self, path: Path, aliases: bool = False, *,
                   models: Literal["all"]) -> list[tuple[int, float | None]]: ...
    def score(
        self,
        residue_names: Sequence[str],
        atom_names: Sequence[str],
        residue_index: Sequence[int],
        xyz: XYZ,
        chains: Sequence[str] | None = None,
        aliases: bool = False,
    ) -> float:
        """The total of atoms given one entry per atom, in file order; xyz of shape (n, 3)."""
    @overload
    def residue_energies(self, path: Path, aliases: bool = False, models: Models = "first",
                         zscores: bool = False) -> list[Any]:
        """(chain, residue number, insertion code, residue name, energy[, zscore]) for each residue of a file;
        models="all": a list of (model number, rows)."""
    def residue_quality(self, path: Path, aliases: bool = False, models: Models = "first") -> list[Any]:
        """(chain, residue number, insertion code, residue name, quality) for each residue of a file, the quality
        made from the z-scores of the potentials of the directory's quality.txt; above PROBABLY_WRONG_QUALITY
        probably wrong; models="all": a list of (model number, rows)."""
    @overload
    def residue_energies(self, residue_names: Sequence[str], atom_names: Sequence[str],
                         residue_index: Sequence[int], xyz: XYZ, chains: Sequence[str] | None = None,
                         aliases: bool = False, zscores: bool = False) -> list[Residue] | list[ResidueWithZ]:
        """The same for atoms given as the arrays of score()."""
    @overload
    def chain_energies(self, path: Path, aliases: bool = False, models: Models = "first",
                       sparse: bool | None = None) -> Any:
        """(chains, matrix): matrix[a, b] for a <= b the energy between chains a and b, a NumPy array or (sparse=True,
        or more than 4096 chains) a scipy.sparse.csr_array or SparseEntries; models="all": per model."""
    @overload
    def chain_energies(self, residue_names: Sequence[str], atom_names: Sequence[str],
                       residue_index: Sequence[int], xyz: XYZ, chains: Sequence[str] | None = None,
                       aliases: bool = False, sparse: bool | None = None) -> tuple[list[str], Any]:
        """The same for atoms given as arrays, with a chain identifier per atom."""
    @overload
    def residue_pairs(self, path: Path, aliases: bool = False, models: Models = "first") -> Any:
        """(residues, energy, contacts): residues as (chain, number, insertion, name), energy and contacts (n, n)
        sparse matrices of the residue pairs a <= b (scipy.sparse.csr_array or SparseEntries); models="all": per
        model."""
    @overload
    def residue_pairs(self, residue_names: Sequence[str], atom_names: Sequence[str], residue_index: Sequence[int],
                      xyz: XYZ, chains: Sequence[str] | None = None,
                      aliases: bool = False) -> tuple[list[tuple[str, str, str, str]], Any, Any]:
        """The same for atoms given as arrays (see score)."""
    @overload
    def interface(self, path: Path, groups: str | None = None, aliases: bool = False,
                  models: Models = "first") -> Any:
        """The row of pairscore-interface as a dict (groups="A,B:C"), or a list of them per pair of chains."""
    @overload
    def interface(self, residue_names: Sequence[str], atom_names: Sequence[str], residue_index: Sequence[int],
                  xyz: XYZ, chains: Sequence[str], groups: str | None = None,
                  aliases: bool = False) -> dict[str, Any] | list[dict[str, Any]]:
        """The same for atoms given as arrays, with a chain identifier per atom."""
    def score_files(self, paths: Iterable[Path], threads: int = 1, errors: str = "raise",
                    aliases: bool = False, models: Models = "first") -> list[Any] | Scores:
        """The totals of many files in input order, scored by `threads` threads; errors="skip" gives Scores."""
    def table(self, paths: Iterable[Path], threads: int = 1, aliases: bool = False,
              models: Models = "first") -> list[dict[str, Any]]:
        """The rows of pairscore-table, one dict per file (per model with models="all")."""

def table(paths: Iterable[Path], threads: int = 1, potential: Potential | None = None,
          aliases: bool = False, models: Models = "first") -> list[dict[str, Any]]:
    """The rows of pairscore-table, with the given potential or Potential.default()."""
