// pdb-to-mmcif: writes the mmCIF form of a PDB file with gemmi, for the tests
// that compare pairscore on both forms of the same atoms. The gemmi command of
// this Debian release leaves out _atom_site.group_PDB, which tells ATOM rows
// from HETATM rows; the library can write it, so this is all the converter does.
//   usage: pdb-to-mmcif IN.pdb OUT.cif
#include <gemmi/pdb.hpp>
// This Debian release ships the writer as a header with its implementation inside.
#define GEMMI_WRITE_IMPLEMENTATION
#include <gemmi/to_cif.hpp>
#include <gemmi/to_mmcif.hpp>

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pdb-to-mmcif IN.pdb OUT.cif\n");
    return 1;
  }
  try {
    gemmi::Structure structure = gemmi::read_pdb_file(argv[1]);
    gemmi::MmcifOutputGroups groups(false);
    groups.atoms = true;
    groups.group_pdb = true;
    gemmi::cif::Document document;
    document.blocks.emplace_back(structure.name);
    gemmi::update_mmcif_block(structure, document.blocks[0], groups);
    std::ofstream out(argv[2]);
    gemmi::cif::write_cif_to_stream(out, document);
    return out ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pdb-to-mmcif: %s\n", error.what());
    return 1;
  }
}
