/*
 * Chooses the directory a potential is read from: DATADIR when it is set, else the first installed
 * candidate whose kind map and pair counts can both be opened, else below itself or a default
 * object.
 */
#include "pairscore/potential/potential_directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace pairscore {

namespace {

bool can_open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

bool PotentialDirectory::has_potential() const { return can_open(kind_map()) && can_open(pair_counts()); }

PotentialDirectory PotentialDirectory::by_default(const std::vector<std::string>& installed, std::string_view below) {
  auto within = [&](const std::string& directory) {
    return below.empty() ? directory : directory + "/" + std::string(below);
  };
  // DATADIR wins without a has_potential check, so a wrong value is not passed over for an
  // installed directory.
  if (const char* directory = std::getenv("DATADIR")) return PotentialDirectory(within(directory));
  for (const std::string& candidate : installed)
    if (PotentialDirectory(within(candidate)).has_potential()) return PotentialDirectory(within(candidate));
  return below.empty() ? PotentialDirectory() : PotentialDirectory(std::string(below));
}

}  // namespace pairscore
