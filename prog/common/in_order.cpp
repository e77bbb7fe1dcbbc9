/*
 * Keeps a stream's text in memory and reports its failures as std::bad_alloc.
 */
#include "common/in_order.h"

#include <cstdlib>
#include <new>

namespace pairscore {

CapturedText::CapturedText() {
  stream_ = open_memstream(&data_, &size_);
  if (!stream_) throw std::bad_alloc();
}

CapturedText::~CapturedText() {
  if (stream_) std::fclose(stream_);
  std::free(data_);
}

std::string CapturedText::take() {
  // open_memstream settles data_ and size_ at a flush or close, so close first.
  const bool written = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (!written) throw std::bad_alloc();
  return std::string(data_, size_);
}

}  // namespace pairscore
