#include "engine/Catalogue.h"

#include <algorithm>
#include <cstring>

namespace tspot::engine {

namespace {
// Blocks of the name store: large enough that allocating them costs nothing beside the scan,
// small enough that the last one's unused tail does not matter.
constexpr size_t kBlock = size_t{256} << 10;

constexpr size_t Align8(size_t n) {
  return (n + 7) & ~size_t{7};
}
}  // namespace

const std::string* Catalogue::AddFolder(std::string path) {
  return &folders_.emplace_back(std::move(path));
}

char* Catalogue::Allocate(size_t n) {
  n = Align8(n);
  if (blocks_.empty() || used_ + n > blockSize_) {
    blockSize_ = std::max(kBlock, n);
    blocks_.push_back(std::make_unique<char[]>(blockSize_));
    used_ = 0;
  }
  char* p = blocks_.back().get() + used_;
  used_ += n;
  return p;
}

const char* Catalogue::CopyText(std::string_view text) {
  char* p = Allocate(text.size() + 1);
  std::memcpy(p, text.data(), text.size());
  p[text.size()] = '\0';
  return p;
}

void Catalogue::Add(FINFO&& f, const std::string* folder, std::string_view name, bool hasTarget,
                    std::string_view target) {
  const char* targetCopy = hasTarget ? CopyText(target) : nullptr;
  char* p = Allocate(offsetof(FINFO::Stored, name) + name.size() + 1);
  auto* s = reinterpret_cast<FINFO::Stored*>(p);
  s->folder = folder;
  s->target = targetCopy;
  std::memcpy(p + offsetof(FINFO::Stored, name), name.data(), name.size());
  p[offsetof(FINFO::Stored, name) + name.size()] = '\0';
  const int kind = f.Kind();
  f.Release();
  f.loc_ = reinterpret_cast<uintptr_t>(s) | static_cast<uintptr_t>(kind);
  records_.push_back(std::move(f));
}

void Catalogue::SetTarget(size_t i, std::string_view target) {
  FINFO& f = records_[i];
  if (FINFO::Stored* s = f.stored()) {
    // The store is the catalogue's own: the entry's names may be changed in place.
    s->target = f.Path() == target ? nullptr : CopyText(target);
    return;
  }
  f.SetTarget(std::string(target));
}

void Catalogue::clear() {
  records_.clear();
  folders_.clear();
  blocks_.clear();
  blocks_.shrink_to_fit();
  used_ = blockSize_ = 0;
}

}  // namespace tspot::engine
