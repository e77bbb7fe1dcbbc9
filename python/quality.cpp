/*
 * Gives each residue of a structure file its quality as a Python row. The potentials needed are
 * looked up first, in a cache shared by the whole process, so a failure there is raised before the
 * structure file is read. of_file then calls the lambda for a structure and shapes the result.
 */
#include "quality.h"

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "errors.h"
#include "results.h"
#include "pairscore/scoring/residue_quality.h"

namespace py = pybind11;

namespace pairscore::python {

namespace {

// A potential of the module's and the others its quality is made from. The
// potential is held as a copy, so that the entry outlives the Python object.
struct QualityEntry {
  std::unique_ptr<Potential> main;
  // Declared after main and so destroyed before it, while the potential it was built from still
  // exists.
  std::unique_ptr<QualityPotentials> potentials;
};

// The reference stays valid after the lock is released, because entries are never erased and a
// std::map does not move its nodes.
const QualityPotentials& quality_potentials_of(const Potential& potential) {
  static std::mutex mutex;
  static std::map<std::tuple<std::string, bool, std::uint32_t>, QualityEntry> loaded;
  const std::lock_guard<std::mutex> lock(mutex);
  const auto key = std::make_tuple(potential.counts_path(), potential.pooled(), potential.counts_crc());
  auto found = loaded.find(key);
  if (found == loaded.end()) {
    QualityEntry entry;
    entry.main = std::make_unique<Potential>(potential);
    try {
      entry.potentials =
          std::make_unique<QualityPotentials>(*entry.main, PotentialDirectory::holding(potential.counts_path()));
    } catch (const PotentialError& error) {
      raise_potential_error(error);
    }
    // Checked before the entry is stored, so a failure leaves nothing in the cache and the next
    // call loads again.
    if (!entry.potentials->available())
      throw py::value_error("no residue quality: a potential it is made from has no residue statistics"
                            " (or the potential has symmetrize=False)");
    found = loaded.emplace(key, std::move(entry)).first;
  }
  return *found->second.potentials;
}

}  // namespace

py::object residue_quality_rows(const Potential& potential, const std::string& path, bool aliases, bool all) {
  const QualityPotentials& potentials = quality_potentials_of(potential);
  return of_file(path, aliases, all, [&](const Structure& structure) {
    Scorer scorer;
    const std::vector<std::optional<double>> quality = residue_quality(scorer, structure, potentials);
    py::list rows;
    for (int r = 0; r < structure.nresidues; ++r) {
      // An empty value becomes None, so the residue keeps its row.
      const std::optional<double>& q = quality[static_cast<std::size_t>(r)];
      rows.append(py::make_tuple(structure.residue_chain[r], structure.residue_number[r],
                                 structure.residue_insertion[r], structure.residue_name[r],
                                 q ? py::cast(*q) : py::none()));
    }
    return rows;
  });
}

}  // namespace pairscore::python
