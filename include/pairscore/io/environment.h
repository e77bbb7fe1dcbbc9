#pragma once
// The settings that come from the environment, each read in one place with
// one text for a value that cannot be used.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace pairscore {

// A setting of the environment that cannot be used; what() says which and why.
struct SettingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// PAIRSCORE_MAX_FILE_SIZE: the most bytes of a structure file, or nothing
// when it is not set. Throws SettingError ("PAIRSCORE_MAX_FILE_SIZE wants a
// size such as 4G or 100000000, not 'x'") for a value that is not a size.
std::optional<std::uint64_t> max_file_bytes_setting();

// The text for a size that cannot be read, of the setting or option `what`.
std::string bad_size_text(const std::string& what, const std::string& value);

// PAIRSCORE_KERNELS, which limits the vector kernels to avx2 or portable
// (avx512: all the processor has): "" when it is unset or one of these, else
// a warning that the value is ignored.
std::string kernels_setting_problem();

}  // namespace pairscore
