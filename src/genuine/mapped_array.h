// An array of plain values in memory of its own mapping, given back to the
// system when the array goes (the allocator would keep freed blocks this
// large for later use, and the process would go on holding several times
// what it keeps). Zeroed when mapped; pages never written take no memory.
// Asks for huge pages, so that a large array takes a page fault every 2 MB
// instead of every 4 KB where the system allows it.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <utility>

namespace hv::genuine {

template <typename T>
class MappedArray {
 public:
  MappedArray() = default;
  explicit MappedArray(size_t count) : bytes_(count * sizeof(T)) {
    if (bytes_ == 0) return;
    void* p = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    ::madvise(p, bytes_, MADV_HUGEPAGE);
    data_ = static_cast<T*>(p);
  }
  ~MappedArray() {
    if (data_ != nullptr) ::munmap(data_, bytes_);
  }
  MappedArray(MappedArray&& other) noexcept
      : bytes_(std::exchange(other.bytes_, 0)), data_(std::exchange(other.data_, nullptr)) {}
  MappedArray& operator=(MappedArray&& other) noexcept {
    std::swap(bytes_, other.bytes_);
    std::swap(data_, other.data_);
    return *this;
  }
  MappedArray(const MappedArray&) = delete;
  MappedArray& operator=(const MappedArray&) = delete;

  T* data() const { return data_; }

 private:
  size_t bytes_ = 0;
  T* data_ = nullptr;
};

}  // namespace hv::genuine
