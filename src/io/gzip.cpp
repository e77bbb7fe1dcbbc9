#include "pairscore/io/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <new>

namespace pairscore {

std::uint32_t crc32_of(std::string_view bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  constexpr std::size_t MaxFeed = std::size_t{1} << 30;  // zlib counts in 32 bits
  for (std::size_t at = 0; at < bytes.size(); at += MaxFeed) {
    const std::size_t feed = std::min(bytes.size() - at, MaxFeed);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(feed));
  }
  return static_cast<std::uint32_t>(crc);
}

bool is_gzip(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
         static_cast<unsigned char>(bytes[1]) == 0x8b;
}

namespace {

bool all_zero(const Bytef* p, std::size_t n) {
  return std::all_of(p, p + n, [](Bytef c) { return c == 0; });
}

}  // namespace

std::string gzip(std::string_view bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::bad_alloc();
  std::string out;
  constexpr std::size_t MaxFeed = std::size_t{1} << 30;  // zlib counts in 32 bits
  const auto* next = reinterpret_cast<const Bytef*>(bytes.data());
  std::size_t left = bytes.size();
  int status = Z_OK;
  do {
    if (stream.avail_in == 0) {
      const std::size_t feed = std::min(left, MaxFeed);
      stream.next_in = const_cast<Bytef*>(next);
      stream.avail_in = static_cast<uInt>(feed);
      next += feed;
      left -= feed;
    }
    char chunk[1 << 16];
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    status = deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - stream.avail_out);
  } while (status != Z_STREAM_END);
  deflateEnd(&stream);
  return out;
}

Inflated gunzip(std::string_view compressed, ByteBuffer& out, std::uint64_t max_bytes) {
  out.clear();
  z_stream stream{};
  if (inflateInit2(&stream, 15 + 16) != Z_OK) throw std::bad_alloc();
  // zlib's own memory goes with the stream, whatever ends the inflating.
  struct End {
    z_stream& stream;
    ~End() { inflateEnd(&stream); }
  } end{stream};
  const auto* next = reinterpret_cast<const Bytef*>(compressed.data());
  std::size_t left = compressed.size();
  constexpr std::size_t MaxFeed = std::size_t{1} << 30;  // zlib counts in 32 bits
  // One byte past the limit tells a text at the limit from a larger one.
  const std::uint64_t cap = max_bytes == NoByteLimit ? NoByteLimit : max_bytes + 1;
  Inflated result = Inflated::Damaged;
  for (;;) {
    if (stream.avail_in == 0 && left > 0) {
      const std::size_t feed = std::min(left, MaxFeed);
      stream.next_in = const_cast<Bytef*>(next);
      stream.avail_in = static_cast<uInt>(feed);
      next += feed;
      left -= feed;
    }
    if (out.size() >= cap) {
      result = Inflated::TooLarge;
      break;
    }
    const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(
        std::min(std::max<std::size_t>(1 << 16, 2 * compressed.size()), MaxFeed), cap - out.size()));
    stream.next_out = reinterpret_cast<Bytef*>(out.append_space(room, cap));
    stream.avail_out = static_cast<uInt>(room);
    const int status = inflate(&stream, Z_NO_FLUSH);
    out.commit(room - stream.avail_out);
    if (status == Z_STREAM_END) {
      // Another member may follow; zero padding after the last one is allowed.
      if (all_zero(stream.next_in, stream.avail_in) && all_zero(next, left)) {
        result = out.size() > max_bytes ? Inflated::TooLarge : Inflated::Ok;
        break;
      }
      if (inflateReset(&stream) != Z_OK) break;
      continue;
    }
    if (status == Z_OK) continue;
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
    // No progress: more input is needed. None left means the stream ends early.
    if (status == Z_BUF_ERROR && stream.avail_in == 0 && left > 0) continue;
    break;
  }
  if (result != Inflated::Ok) out.clear();
  return result;
}

}  // namespace pairscore
