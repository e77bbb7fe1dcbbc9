/*
 * Reads a list of potential directories and a window of residues from a text of keys and values.
 * read_quality_definition loads the file and parse_quality_definition checks it; a file that does
 * not exist gives the default definition, not an error.
 */
#include "pairscore/potential/quality_definition.h"

#include <sys/stat.h>

#include <cerrno>

#include "pairscore/io/commented_lines.h"
#include "pairscore/io/file_bytes.h"
#include "pairscore/io/number_parser.h"
#include "pairscore/potential/potential_error.h"

namespace pairscore {

QualityDefinition parse_quality_definition(std::string_view text, const std::string& path) {
  QualityDefinition definition;
  // Cleared so that the directories named here replace the default ones, and so that the check for
  // an empty list at the end sees only what the text named.
  definition.potentials.clear();
  CommentedLines lines(text);
  bool versioned = false;
  auto fail = [&](const std::string& what) {
    return PotentialError(PotentialError::Problem::BadQuality, path, "line " + std::to_string(lines.number()) + ": " + what);
  };
  std::string_view key, value;
  while (lines.next_setting(key, value)) {
    if (!versioned) {
      if (key != "pairscore-quality" || value != "1")
        throw fail("not a quality file (it must begin with \"pairscore-quality 1\")");
      versioned = true;
    } else if (key == "potential") {
      if (value.empty()) throw fail("potential wants a directory");
      definition.potentials.emplace_back(value);
    } else if (key == "window") {
      double window = -1;
      if (!parse_whole_double(value, window) || window < 0 || window > 1000 || window != static_cast<int>(window))
        throw fail("window wants a whole number of residues from 0 to 1000, not " + std::string(value));
      // A later window line replaces an earlier one, whereas potential lines add up in their
      // order.
      definition.window = static_cast<int>(window);
    } else {
      throw fail("unknown key " + std::string(key));
    }
  }
  if (!versioned) throw fail("empty (a quality file begins with \"pairscore-quality 1\")");
  if (definition.potentials.empty()) throw fail("no potential named");
  return definition;
}

QualityDefinition read_quality_definition(const std::string& path) {
  struct stat info;
  // Only ENOENT means absent. After another stat failure the read is still tried, and throws
  // CannotOpen if it fails too.
  if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) return {};
  ByteBuffer bytes;
  if (!read_file_into(path, bytes).ok()) throw PotentialError(PotentialError::Problem::CannotOpen, path);
  return parse_quality_definition(bytes.view(), path);
}

}  // namespace pairscore
