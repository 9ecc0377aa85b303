/*
 * Maps the memory once and reuses it; after a failed mapping the next call to Get tries again.
 */
#include "engine/MappedBuffer.h"

#include <sys/mman.h>

namespace tspot::engine {

MappedBuffer::~MappedBuffer() {
  if (data_) ::munmap(data_, size_);
}

char* MappedBuffer::Get() {
  if (!data_) {
    void* p = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) data_ = static_cast<char*>(p);
  }
  return data_;
}

}  // namespace tspot::engine
