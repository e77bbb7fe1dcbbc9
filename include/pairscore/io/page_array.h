#pragma once
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace pairscore {

// A zero-filled array in pages of its own, advised to the kernel as huge pages
// when it is large: a fresh process then takes a few page faults for the big
// tables instead of thousands.
template <typename T>
class PageArray {
 public:
  PageArray() = default;
  explicit PageArray(std::size_t count) { allocate(count); }
  PageArray(const PageArray& other) : PageArray(other.size_) { copy_from(other); }
  PageArray(PageArray&& other) noexcept { swap(other); }
  PageArray& operator=(PageArray other) noexcept {
    swap(other);
    return *this;
  }
  ~PageArray() { release(); }

  // Back to `count` zeros.
  void assign_zeros(std::size_t count) {
    if (count <= capacity_) {
      if (count) std::memset(static_cast<void*>(data_), 0, count * sizeof(T));
      size_ = count;
    } else {
      release();
      allocate(count);
    }
  }
  // Room for `count` elements, keeping the first size() of them. On Linux the
  // pages are moved rather than copied, so that growing a buffer of a large
  // file never holds the old and the new one at once.
  void reserve(std::size_t count) {
    if (count <= capacity_) return;
#ifdef __linux__
    if (mapping_ && grow_in_place(count)) return;
#endif
    PageArray bigger(count);
    if (size_) std::memcpy(static_cast<void*>(bigger.data_), data_, size_ * sizeof(T));
    bigger.size_ = size_;
    swap(bigger);
  }
  void set_size(std::size_t count) { size_ = count; }

  T* data() { return data_; }
  const T* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  T& operator[](std::size_t k) { return data_[k]; }
  const T& operator[](std::size_t k) const { return data_[k]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  bool operator==(const PageArray& other) const {
    return size_ == other.size_ && (size_ == 0 || std::memcmp(data_, other.data_, size_ * sizeof(T)) == 0);
  }

 private:
  static constexpr std::size_t HugePage = std::size_t{2} << 20;
  // From a quarter of a huge page on, the one fault of a huge page costs less
  // than the 128 and more of the small pages it stands for (the text of a
  // 7,000-atom PDB file, 600 KB, read by a fresh process: 17% of its time
  // on a machine whose page faults are slow); the rest of the huge page is
  // the price, at most 1.5 MB.
  static constexpr std::size_t HugePagesFrom = HugePage / 4;

  // Leaves the array empty when the pages cannot be had (std::bad_alloc).
  void allocate(std::size_t count) {
    if (count == 0) return;
    if (count > (SIZE_MAX - 2 * HugePage) / sizeof(T)) throw std::bad_alloc();
    std::size_t bytes = count * sizeof(T);
    // Large arrays are over-allocated so that they can start on a huge-page boundary.
    const bool huge = bytes >= HugePagesFrom;
    if (huge) bytes = (bytes + HugePage - 1) / HugePage * HugePage;
    const std::size_t mapped = huge ? bytes + HugePage : bytes;
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    mapping_ = p;
    mapped_bytes_ = mapped;
    size_ = capacity_ = count;
    if (!huge) {
      data_ = static_cast<T*>(p);
      return;
    }
    auto aligned = (reinterpret_cast<std::uintptr_t>(p) + HugePage - 1) / HugePage * HugePage;
    // The advice covers the whole mapping: advice on a part of it would split
    // it in two, and mremap cannot grow a range of two mappings.
    ::madvise(p, mapped, MADV_HUGEPAGE);
    data_ = reinterpret_cast<T*>(aligned);
  }
#ifdef __linux__
  bool grow_in_place(std::size_t count) {
    if (count > (SIZE_MAX - HugePage) / sizeof(T)) throw std::bad_alloc();
    const std::size_t offset = reinterpret_cast<char*>(data_) - static_cast<char*>(mapping_);
    const std::size_t bytes = (offset + count * sizeof(T) + HugePage - 1) / HugePage * HugePage;
    void* p = ::mremap(mapping_, mapped_bytes_, bytes, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) return false;
    mapping_ = p;
    mapped_bytes_ = bytes;
    data_ = reinterpret_cast<T*>(static_cast<char*>(p) + offset);
    capacity_ = count;
    return true;
  }
#endif
  void release() {
    if (mapping_) ::munmap(mapping_, mapped_bytes_);
    mapping_ = nullptr;
    data_ = nullptr;
    size_ = capacity_ = mapped_bytes_ = 0;
  }
  void copy_from(const PageArray& other) {
    if (other.size_) std::memcpy(static_cast<void*>(data_), other.data_, other.size_ * sizeof(T));
  }
  void swap(PageArray& other) noexcept {
    std::swap(mapping_, other.mapping_);
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(mapped_bytes_, other.mapped_bytes_);
  }

  void* mapping_ = nullptr;
  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t mapped_bytes_ = 0;
};

}  // namespace pairscore
