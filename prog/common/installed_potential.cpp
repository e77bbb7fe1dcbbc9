/*
 * Derives the potential's directory from the running executable's path and accepts it only when a
 * potential is there.
 */
#include "common/installed_potential.h"

#include <filesystem>
#include <system_error>

#include "pairscore/potential/potential_directory.h"

namespace pairscore {

std::optional<std::string> installed_potential() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  // /opt/x/bin/tool gives /opt/x/share/pairscore; the ".." is resolved in the text alone.
  const std::filesystem::path share = (program.parent_path() / ".." / "share" / "pairscore").lexically_normal();
  if (!PotentialDirectory(share.string()).has_potential()) return std::nullopt;
  return share.string();
}

}  // namespace pairscore
