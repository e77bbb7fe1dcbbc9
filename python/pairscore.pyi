"""Knowledge-based atom-pair potential for protein structures, the same as the pairscore program."""

from typing import Sequence

import numpy
import numpy.typing

class Potential:
    """A pair potential: the atom-kind map, the observed pair counts and the energies."""

    def __init__(self, datadir: str, symmetrize: bool = True) -> None:
        """Loads DATADIR/amino.dat and DATADIR/kivex.1; FileNotFoundError or ValueError on bad files."""
    @staticmethod
    def from_files(kinds_path: str, counts_path: str, symmetrize: bool = True, form_path: str | None = None) -> Potential:
        """Loads an atom-kind map and a pair-count file from these paths, in the form of form_path."""
    @staticmethod
    def default(symmetrize: bool = True) -> Potential:
        """The bundled potential: $PAIRSCORE_DATA, else the installed one, else the source tree's."""
    @property
    def symmetrize(self) -> bool:
        """Whether the two orders of a kind pair are pooled."""
    @property
    def nkind(self) -> int:
        """The number of atom kinds of the map."""
    @property
    def form(self) -> dict[str, float]:
        """min_separation, max_distance and pseudocount; the classic form is 1, 15.0, 0.0."""
    def score_file(self, path: str) -> float:
        """The total of a structure file; OSError if unreadable, ValueError if it has no residue."""
    def score(
        self,
        residue_names: Sequence[str],
        atom_names: Sequence[str],
        residue_index: Sequence[int],
        xyz: numpy.typing.NDArray[numpy.float64],
    ) -> float:
        """The total of atoms given one entry per atom, in file order; xyz of shape (n, 3)."""
    def residue_energies(self, *args: object) -> list[tuple[str, str, str, str, float]]:
        """(chain, residue number, insertion code, residue name, energy) for each residue, from a
        path or from the arrays of score()."""
    def score_files(self, paths: Sequence[str], threads: int = 1) -> list[float]:
        """The totals of many files in input order, scored by `threads` threads."""
