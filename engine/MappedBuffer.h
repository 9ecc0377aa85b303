#pragma once
// A byte buffer of fixed size mapped straight from the kernel when first asked for, kept from
// use to use and unmapped at the end: never zero-filled again, and never leaving malloc's heap
// grown.

#include <cstddef>

namespace tspot::engine {

class MappedBuffer {
 public:
  explicit MappedBuffer(size_t size) : size_(size) {}
  ~MappedBuffer();
  MappedBuffer(const MappedBuffer&) = delete;
  MappedBuffer& operator=(const MappedBuffer&) = delete;
  char* Get();  // nullptr when it cannot be mapped
  size_t size() const { return size_; }

 private:
  size_t size_;
  char* data_ = nullptr;
};

}  // namespace tspot::engine
