#!/usr/bin/env python3
"""Writes the candidate atom-kind maps to data/designs/.

types167    one kind per atom type
equivalent  one kind per atom type, but atoms that the residue's symmetry makes
            equivalent (ASP OD1/OD2, PHE CD1/CD2, ...) share a kind
backbone    one kind per side-chain atom type, but one kind for each backbone
            atom (N, CA, C, O) shared by all residues, GLY CA and PRO N apart
chemical    a few kinds by element, bonding and charge, the same in every residue
"""
import os

RESIDUES = [
    ("ALA", []), ("CYS", ["SG"]), ("ASP", ["CG", "OD1", "OD2"]), ("GLU", ["CG", "CD", "OE1", "OE2"]),
    ("PHE", ["CG", "CD1", "CD2", "CE1", "CE2", "CZ"]), ("GLY", []),
    ("HIS", ["CG", "ND1", "CD2", "CE1", "NE2"]), ("ILE", ["CG1", "CG2", "CD1"]),
    ("LYS", ["CG", "CD", "CE", "NZ"]), ("LEU", ["CG", "CD1", "CD2"]), ("MET", ["CG", "SD", "CE"]),
    ("ASN", ["CG", "OD1", "ND2"]), ("PRO", ["CG", "CD"]), ("GLN", ["CG", "CD", "OE1", "NE2"]),
    ("ARG", ["CG", "CD", "NE", "CZ", "NH1", "NH2"]), ("SER", ["OG"]), ("THR", ["OG1", "CG2"]),
    ("VAL", ["CG1", "CG2"]), ("TRP", ["CG", "CD1", "CD2", "NE1", "CE2", "CE3", "CZ2", "CZ3", "CH2"]),
    ("TYR", ["CG", "CD1", "CD2", "CE1", "CE2", "CZ", "OH"]),
]

def atom_types():
    for residue, side in RESIDUES:
        atoms = ["N", "CA", "C", "O"] + ([] if residue == "GLY" else ["CB"]) + side
        for atom in atoms:
            yield residue, atom

def polar(atom):
    return 1 if atom[0] in "NO" else 0

EQUIVALENT = {("ASP", "OD2"): "OD1", ("GLU", "OE2"): "OE1", ("ARG", "NH2"): "NH1",
              ("PHE", "CD2"): "CD1", ("PHE", "CE2"): "CE1", ("TYR", "CD2"): "CD1",
              ("TYR", "CE2"): "CE1", ("LEU", "CD2"): "CD1", ("VAL", "CG2"): "CG1"}

AROMATIC = {"PHE", "TYR", "TRP", "HIS"}

def chemical_class(residue, atom):
    if atom in ("N", "CA", "C", "O"):
        return {"N": "backbone N", "CA": "backbone CA", "C": "backbone C", "O": "backbone O"}[atom]
    if atom[0] == "S":
        return "sulfur"
    if atom[0] == "O":
        if residue in ("ASP", "GLU"):
            return "carboxylate O"
        if residue in ("ASN", "GLN"):
            return "amide O"
        return "hydroxyl O"
    if atom[0] == "N":
        if residue in ("LYS", "ARG"):
            return "cationic N"
        if residue in ("ASN", "GLN"):
            return "amide N"
        return "aromatic N"
    if (residue, atom) in (("ASP", "CG"), ("GLU", "CD"), ("ASN", "CG"), ("GLN", "CD"), ("ARG", "CZ")):
        return "carbonyl C"
    if residue in AROMATIC and atom not in ("CB",):
        return "aromatic C"
    if atom == "CB":
        return "CB"
    return "aliphatic C"

def write(name, title, groups):
    """groups: list of (kind label, [(residue, atom), ...]) in kind order."""
    lines = [title]
    for label, members in groups:
        for k, (residue, atom) in enumerate(members):
            lines.append(f"ATOM {residue:<4}{atom:<4} {0 if k == 0 else 1:>2} {polar(atom):>2}   {label}")
    lines.append("END")
    with open(os.path.join(OUT, name), "w") as f:
        f.write("\n".join(lines) + "\n")

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "designs")
os.makedirs(OUT, exist_ok=True)
types = list(atom_types())
write("types167.dat", "pairscore atom kinds: one kind per atom type (167 kinds)",
      [(f"{r} {a}", [(r, a)]) for r, a in types])
groups = []
for r, a in types:
    if (r, a) in EQUIVALENT:
        next(g for g in groups if g[1][0] == (r, EQUIVALENT[(r, a)]))[1].append((r, a))
    else:
        groups.append((f"{r} {a}", [(r, a)]))
# Joined entries must follow the entry that starts their kind.
write("equivalent.dat", f"pairscore atom kinds: symmetry-equivalent atoms merged ({len(groups)} kinds)", groups)
classes = {}
for r, a in types:
    classes.setdefault(chemical_class(r, a), []).append((r, a))
write("chemical.dat", f"pairscore atom kinds: chemical classes ({len(classes)} kinds)", list(classes.items()))
backbone = {}
for r, a in types:
    if a in ("N", "CA", "C", "O") and not (r, a) in (("GLY", "CA"), ("PRO", "N")):
        label = f"backbone {a}"
    else:
        label = f"{r} {a}"
    backbone.setdefault(label, []).append((r, a))
write("backbone.dat", f"pairscore atom kinds: shared backbone atoms, residue-specific side chains ({len(backbone)} kinds)",
      list(backbone.items()))
