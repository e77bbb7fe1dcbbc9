/*
 * Hashes bytes to 64 bits, whether they come as one string, in pieces or from a file. Whole
 * 32-byte stripes are mixed into four separate lanes as they arrive, and a shorter rest is held
 * back until more bytes complete it. The digest then folds the lanes, the total size and that rest
 * into one number. How the input is cut into pieces does not change the result.
 */
#include "pairscore/io/content_hash.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace pairscore {

namespace {

constexpr std::uint64_t Prime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t Prime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t Prime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t Prime4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t Prime5 = 0x27D4EB2F165667C5ULL;
constexpr std::size_t Stripe = 32;

// bits must be 1 to 63, since a shift by 64 is undefined; the callers here pass 1 to 31.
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

void add_stripes(std::uint64_t lanes[4], const unsigned char* p, std::size_t stripes) {
  for (; stripes > 0; --stripes, p += Stripe)
    for (int k = 0; k < 4; ++k) lanes[k] = round(lanes[k], word_at(p + 8 * k));
}

}  // namespace

ContentHasher::ContentHasher() : lanes_{Prime1 + Prime2, Prime2, 0, 0 - Prime1} {}

void ContentHasher::update(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  // An empty view may hold a null pointer, which memcpy must not get even for no bytes.
  if (left == 0) return;
  size_ += left;
  // Between calls pending_size_ stays below 32. With 20 bytes held and 50 arriving, 12 fill the
  // stripe, 32 go straight to the lanes and 6 wait.
  if (pending_size_ > 0) {
    const std::size_t taken = std::min(left, Stripe - pending_size_);
    std::memcpy(pending_ + pending_size_, p, taken);
    pending_size_ += taken;
    p += taken;
    left -= taken;
    if (pending_size_ < Stripe) return;
    add_stripes(lanes_, pending_, 1);
    pending_size_ = 0;
  }
  const std::size_t stripes = left / Stripe;
  add_stripes(lanes_, p, stripes);
  p += stripes * Stripe;
  left -= stripes * Stripe;
  if (left) std::memcpy(pending_, p, left);
  pending_size_ = left;
}

std::uint64_t ContentHasher::digest() const {
  // Every whole stripe went to the lanes; the tail of fewer bytes waits in pending_.
  const std::size_t tail = pending_size_;
  std::uint64_t hash;
  // Below 32 bytes no stripe has reached the lanes, so they hold nothing of the input.
  if (size_ >= Stripe) {
    hash = rotate_left(lanes_[0], 1) + rotate_left(lanes_[1], 7) + rotate_left(lanes_[2], 12) +
           rotate_left(lanes_[3], 18);
    for (std::uint64_t lane : lanes_) hash = merge(hash, lane);
  } else {
    hash = Prime5;
  }
  hash += size_;
  const unsigned char* p = pending_;
  const unsigned char* const end = pending_ + tail;
  for (; end - p >= 8; p += 8) hash = rotate_left(hash ^ round(0, word_at(p)), 27) * Prime1 + Prime4;
  for (; p < end; ++p) hash = rotate_left(hash ^ (*p * Prime5), 11) * Prime1;
  hash ^= hash >> 33;
  hash *= Prime2;
  hash ^= hash >> 29;
  hash *= Prime3;
  hash ^= hash >> 32;
  return hash;
}

std::uint64_t content_hash(std::string_view bytes) {
  ContentHasher hasher;
  hasher.update(bytes);
  return hasher.digest();
}

// The size is the count of bytes hashed, so it matches the digest even if the file changes during
// the read.
std::optional<std::pair<std::uint64_t, std::uint64_t>> file_content_hash(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // A buffer that stays in the cache: the file is not held whole, nor are fresh pages zeroed for it.
  constexpr std::size_t Piece = std::size_t{1} << 16;
  const std::unique_ptr<char[]> buffer(new char[Piece]);
  ContentHasher hasher;
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.get(), Piece);
    // A signal came before any byte was read, so the read is repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    hasher.update({buffer.get(), static_cast<std::size_t>(got)});
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return std::pair{hasher.size(), hasher.digest()};
}

}  // namespace pairscore
