/*
 * Builds the catalogue of a search: records in fixed blocks, and beside them a store of names
 * where a mark holding the folder's pointer precedes the entries of that folder. Add copies the
 * strings through Store, which takes its room from Allocate, then keeps the entry's address and
 * the record's kind together in loc_ and appends the record. The folder pointer has to outlive the
 * entries, since marks hold it and not the path.
 */
#include "engine/Catalogue.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tspot::engine {

namespace {
// Blocks of the name store: large enough that allocating them costs nothing beside the scan,
// small enough that the last one's unused tail does not matter.
constexpr size_t kBlock = size_t{256} << 10;

// Rounding up (13 becomes 16, 16 stays 16) keeps entries on 8-byte steps, which leaves the low
// bits of their addresses free for the kind.
constexpr size_t Align8(size_t n) {
  return (n + 7) & ~size_t{7};
}
}  // namespace

const std::string* Catalogue::AddFolder(std::string path) {
  return &folders_.emplace_back(std::move(path));
}

std::pair<char*, uint32_t> Catalogue::Allocate(const std::string* folder, size_t n) {
  n = Align8(n);
  constexpr size_t kMark = sizeof(const std::string*);
  bool marked = hasMark_ && folder == markFolder_;
  // An entry and its mark must share a block, because the distance between them leads from the
  // name back to its folder. A new block therefore starts with a mark of its own, and is made
  // larger than kBlock when the entry needs it.
  if (names_.empty() || used_ + (marked ? 0 : kMark) + n > blockSize_) {
    blockSize_ = std::max(kBlock, kMark + n);
    names_.push_back(std::make_unique_for_overwrite<char[]>(blockSize_));
    used_ = 0;
    marked = hasMark_ = false;
  }
  char* block = names_.back().get();
  if (!marked) {
    std::memcpy(block + used_, &folder, kMark);
    markFolder_ = folder;
    markAt_ = used_;
    hasMark_ = true;
    used_ += kMark;
  }
  char* p = block + used_;
  used_ += n;
  // After an 8-byte mark, a first entry of 24 bytes gets 1 and the next one in that folder 4.
  return {p, static_cast<uint32_t>((p - (block + markAt_)) / 8)};
}

FileRecord::Stored* Catalogue::Store(const std::string* folder, std::string_view name,
                                     bool hasTarget, std::string_view target) {
  constexpr size_t kHead = offsetof(FileRecord::Stored, name);
  const size_t size = kHead + name.size() + 1 + (hasTarget ? target.size() + 1 : 0);
  const auto [p, back] = Allocate(folder, size);
  auto* s = reinterpret_cast<FileRecord::Stored*>(p);
  // Bit 0 says whether a target follows the name: 4 steps back with a target is stored as 9.
  s->back = back << 1 | (hasTarget ? 1 : 0);
  char* q = p + kHead;
  std::memcpy(q, name.data(), name.size());
  q[name.size()] = '\0';
  if (hasTarget) {
    q += name.size() + 1;
    std::memcpy(q, target.data(), target.size());
    q[target.size()] = '\0';
  }
  return s;
}

void Catalogue::Add(FileRecord&& f, const std::string* folder, std::string_view name,
                    bool hasTarget, std::string_view target) {
  FileRecord::Stored* s = Store(folder, name, hasTarget, target);
  const int kind = f.Kind();
  f.Release();
  f.loc_ = reinterpret_cast<uintptr_t>(s) | static_cast<uintptr_t>(kind);
  push_back(std::move(f));
}

void Catalogue::SetTarget(size_t i, std::string_view target) {
  FileRecord& f = (*this)[i];
  if (const FileRecord::Stored* old = f.stored()) {
    // The names are stored again with the new Target (the old copy stays in the store until
    // it is cleared: only hard-linked names are given a Target after the scan).
    const bool hasTarget = f.Path() != target;
    FileRecord::Stored* s = Store(&old->folder(), old->name, hasTarget, target);
    f.loc_ = reinterpret_cast<uintptr_t>(s) | (f.loc_ & FileRecord::kKindMask);
    return;
  }
  f.SetTarget(std::string(target));
}

FileRecord& Catalogue::at(size_t i) {
  if (i >= size_) throw std::out_of_range("catalogue entry " + std::to_string(i));
  return (*this)[i];
}

const FileRecord& Catalogue::at(size_t i) const {
  if (i >= size_) throw std::out_of_range("catalogue entry " + std::to_string(i));
  return (*this)[i];
}

void Catalogue::push_back(FileRecord&& f) {
  if (size_ == blocks_.size() * kBlockRecords)
    blocks_.push_back(std::make_unique<FileRecord[]>(kBlockRecords));
  (*this)[size_++] = std::move(f);
}

// Shrinking resets the records but keeps their blocks, which push_back fills again before it opens
// another.
void Catalogue::resize(size_t n) {
  while (size_ > n) (*this)[--size_] = FileRecord();
  while (size_ < n) push_back(FileRecord());
}

void Catalogue::clear() {
  blocks_.clear();
  blocks_.shrink_to_fit();
  size_ = 0;
  folders_.clear();
  names_.clear();
  names_.shrink_to_fit();
  used_ = blockSize_ = 0;
  markFolder_ = nullptr;
  markAt_ = 0;
  hasMark_ = false;
}

}  // namespace tspot::engine
