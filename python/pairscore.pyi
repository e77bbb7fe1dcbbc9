"""Knowledge-based atom-pair potential for protein structures, the same as the pairscore program."""

import os
from typing import Any, Iterable, Sequence, Union

import numpy
import numpy.typing

__version__: str

Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]

class FormatError(OSError, ValueError):
    """A damaged gzip stream, or mmCIF that is not valid CIF."""

class NoResidueError(ValueError):
    """A coordinate file from which no residue was read."""

class Scores(list[float | None]):
    """The totals of score_files(errors="skip"); .errors maps the index of each file not scored to its exception."""
    errors: dict[int, Exception]

class Potential:
    """A pair potential: the atom-kind map, the observed pair counts, its form and the energies."""

    def __init__(self, datadir: Path, symmetrize: bool = True) -> None:
        """Loads DATADIR/amino.dat, DATADIR/kivex.1 and DATADIR/form.txt when it is there."""
    @staticmethod
    def from_files(kinds_path: Path, counts_path: Path, symmetrize: bool = True,
                   form_path: Path | None = None) -> Potential:
        """Loads an atom-kind map and a pair-count file from these paths, in the form of form_path."""
    @staticmethod
    def default(symmetrize: bool = True, refined: bool = False) -> Potential:
        """The potential the programs load: $DATADIR, else the installed one, else the source tree's."""
    @property
    def symmetrize(self) -> bool:
        """Whether the two orders of a kind pair are pooled."""
    @property
    def nkind(self) -> int:
        """The number of atom kinds of the map."""
    @property
    def form(self) -> dict[str, float]:
        """min_separation, max_distance and pseudocount; the classic form is 1, 15.0, 0.0."""
    def score_file(self, path: Path, aliases: bool = False) -> float:
        """The total of a structure file; OSError if unreadable, NoResidueError if it has no residue."""
    def score(
        self,
        residue_names: Sequence[str],
        atom_names: Sequence[str],
        residue_index: Sequence[int],
        xyz: numpy.typing.NDArray[numpy.float64],
        aliases: bool = False,
    ) -> float:
        """The total of atoms given one entry per atom, in file order; xyz of shape (n, 3)."""
    def residue_energies(self, *args: object, aliases: bool = False) -> list[tuple[str, str, str, str, float]]:
        """(chain, residue number, insertion code, residue name, energy) for each residue, from a
        path or from the arrays of score()."""
    def score_files(self, paths: Iterable[Path], threads: int = 1, errors: str = "raise",
                    aliases: bool = False) -> list[float] | Scores:
        """The totals of many files in input order, scored by `threads` threads; errors="skip" gives Scores."""
    def table(self, paths: Iterable[Path], threads: int = 1, aliases: bool = False) -> list[dict[str, Any]]:
        """The rows of pairscore-table, one dict per file."""

def table(paths: Iterable[Path], threads: int = 1, potential: Potential | None = None,
          aliases: bool = False) -> list[dict[str, Any]]:
    """The rows of pairscore-table, with the given potential or Potential.default()."""
