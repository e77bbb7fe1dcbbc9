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

constexpr std::size_t MaxFeed = std::size_t{1} << 30;  // zlib counts in 32 bits

// The input, handed to zlib at most MaxFeed bytes at a time.
class Feed {
 public:
  explicit Feed(std::string_view bytes)
      : next_(reinterpret_cast<const Bytef*>(bytes.data())), left_(bytes.size()) {}
  // Gives the stream the next piece once it has used up the last one.
  void top_up(z_stream& stream) {
    if (stream.avail_in != 0 || left_ == 0) return;
    const std::size_t piece = std::min(left_, MaxFeed);
    stream.next_in = const_cast<Bytef*>(next_);
    stream.avail_in = static_cast<uInt>(piece);
    next_ += piece;
    left_ -= piece;
  }
  // Whether all that is not yet handed over is zero bytes.
  bool rest_is_zero() const { return all_zero(next_, left_); }
  std::size_t left() const { return left_; }

 private:
  const Bytef* next_;
  std::size_t left_;
};

}  // namespace

std::string gzip(std::string_view bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::bad_alloc();
  std::string out;
  Feed feed(bytes);
  int status = Z_OK;
  do {
    feed.top_up(stream);
    char chunk[1 << 16];
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    status = deflate(&stream, feed.left() == 0 ? Z_FINISH : Z_NO_FLUSH);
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
  Feed feed(compressed);
  // One byte past the limit tells a text at the limit from a larger one.
  const std::uint64_t cap = max_bytes == NoByteLimit ? NoByteLimit : max_bytes + 1;
  Inflated result = Inflated::Damaged;
  for (;;) {
    feed.top_up(stream);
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
      if (all_zero(stream.next_in, stream.avail_in) && feed.rest_is_zero()) {
        result = out.size() > max_bytes ? Inflated::TooLarge : Inflated::Ok;
        break;
      }
      if (inflateReset(&stream) != Z_OK) break;
      continue;
    }
    if (status == Z_OK) continue;
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
    // No progress: more input is needed. None left means the stream ends early.
    if (status == Z_BUF_ERROR && stream.avail_in == 0 && feed.left() > 0) continue;
    break;
  }
  if (result != Inflated::Ok) out.clear();
  return result;
}

}  // namespace pairscore
