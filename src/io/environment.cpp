/*
 * Reads two environment settings, where an unset variable is no error. A size that does not parse
 * throws, while an unknown kernel name only comes back as a message for the caller.
 */
#include "pairscore/io/environment.h"

#include <cstdlib>
#include <string_view>

#include "pairscore/io/byte_size.h"

namespace pairscore {

std::string bad_size_text(const std::string& what, const std::string& value) {
  return what + " wants a size such as 4G or 100000000, not '" + value + "'";
}

std::optional<std::uint64_t> max_file_bytes_setting() {
  const char* value = std::getenv("PAIRSCORE_MAX_FILE_SIZE");
  if (!value) return std::nullopt;
  const std::optional<std::uint64_t> bytes = parse_byte_size(value);
  if (!bytes) throw SettingError(bad_size_text("PAIRSCORE_MAX_FILE_SIZE", value));
  return bytes;
}

std::string kernels_setting_problem() {
  const char* value = std::getenv("PAIRSCORE_KERNELS");
  if (!value) return {};
  const std::string_view asked = value;
  // The match is exact, so AVX2 in capitals is reported too.
  if (asked == "portable" || asked == "avx2" || asked == "avx512") return {};
  return "PAIRSCORE_KERNELS wants avx512, avx2 or portable, not '" + std::string(asked) +
         "'; it is ignored and every kernel the processor has is used";
}

}  // namespace pairscore
