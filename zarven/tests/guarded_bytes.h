/*
 * Copies a span to the end of an anonymous mapping whose last page is made PROT_NONE, and hands
 * the copy out as a pointer and a count. The constructor does all the work and the destructor
 * unmaps, so the pointer is good only while the object lives.
 */
#pragma once
// Bytes that end right where an inaccessible page begins: reading or writing
// one byte past them faults at once, with or without a sanitizer.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>

class GuardedBytes {
 public:
  explicit GuardedBytes(std::span<const uint8_t> bytes) : size_(bytes.size()) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with 4096-byte pages, 100 bytes give 4096 and data_ starts at
    // 3996. An empty span gives 0, and data_ is then the guard page itself.
    const std::size_t usable = (size_ + page - 1) / page * page;
    mappedSize_ = usable + page;
    void* mapped = mmap(nullptr, mappedSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::runtime_error("mmap failed");
    mapped_ = static_cast<uint8_t*>(mapped);
    if (mprotect(mapped_ + usable, page, PROT_NONE) != 0) {
      // The destructor does not run for an object whose constructor throws, so the mapping is
      // released here.
      munmap(mapped_, mappedSize_);
      throw std::runtime_error("mprotect failed");
    }
    data_ = mapped_ + usable - size_;
    if (size_ > 0) std::memcpy(data_, bytes.data(), size_);
  }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;
  ~GuardedBytes() { munmap(mapped_, mappedSize_); }

  uint8_t* data() { return data_; }
  uint32_t count() const { return static_cast<uint32_t>(size_); }

 private:
  std::size_t size_;
  std::size_t mappedSize_ = 0;
  uint8_t* mapped_ = nullptr;
  uint8_t* data_ = nullptr;
};
