#include "pairscore/io/content_hash.h"

#include <cstring>

namespace pairscore {

namespace {

constexpr std::uint64_t Prime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t Prime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t Prime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t Prime4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t Prime5 = 0x27D4EB2F165667C5ULL;

std::uint64_t rotate_left(std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

// The word at p, least significant byte first whatever the processor's order.
std::uint64_t word_at(const unsigned char* p) {
  std::uint64_t w = 0;
  for (int k = 7; k >= 0; --k) w = (w << 8) | p[k];
  return w;
}

std::uint64_t round(std::uint64_t lane, std::uint64_t word) {
  return rotate_left(lane + word * Prime2, 31) * Prime1;
}

std::uint64_t merge(std::uint64_t hash, std::uint64_t lane) {
  return (hash ^ round(0, lane)) * Prime1 + Prime4;
}

}  // namespace

std::uint64_t content_hash(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  const unsigned char* const end = p + size;
  std::uint64_t hash;
  if (size >= 32) {
    std::uint64_t lanes[4] = {Prime1 + Prime2, Prime2, 0, 0 - Prime1};
    for (; end - p >= 32; p += 32)
      for (int k = 0; k < 4; ++k) lanes[k] = round(lanes[k], word_at(p + 8 * k));
    hash = rotate_left(lanes[0], 1) + rotate_left(lanes[1], 7) + rotate_left(lanes[2], 12) + rotate_left(lanes[3], 18);
    for (std::uint64_t lane : lanes) hash = merge(hash, lane);
  } else {
    hash = Prime5;
  }
  hash += size;
  for (; end - p >= 8; p += 8) hash = rotate_left(hash ^ round(0, word_at(p)), 27) * Prime1 + Prime4;
  for (; p < end; ++p) hash = rotate_left(hash ^ (*p * Prime5), 11) * Prime1;
  hash ^= hash >> 33;
  hash *= Prime2;
  hash ^= hash >> 29;
  hash *= Prime3;
  hash ^= hash >> 32;
  return hash;
}

}  // namespace pairscore
