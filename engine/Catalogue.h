#pragma once
// The catalogue's container: the records of every file a search found, and the store of
// their names. The scan keeps each folder's path once and each file's name once, in large
// blocks; a record holds one pointer into them (see FileRecord). Records live in blocks of their
// own (see blocks_).
//
// Entries added with Add point into the store, which lives until clear(); entries pushed
// whole (push_back, emplace_back) own their strings, as tests and copies do.

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/FileRecord.h"

namespace tspot::engine {

class Catalogue {
  template <bool kConst>
  class Iter;

 public:
  using iterator = Iter<false>;
  using const_iterator = Iter<true>;

  Catalogue() = default;
  Catalogue(std::initializer_list<FileRecord> entries) {
    for (const FileRecord& f : entries) push_back(FileRecord(f));
  }
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;
  // A move keeps every block where it is (records, names, folders): the records' pointers into
  // the name store stay valid, so a search's result can be handed to another thread whole.
  // The catalogue moved from is left empty.
  Catalogue(Catalogue&& other) noexcept { *this = std::move(other); }
  Catalogue& operator=(Catalogue&& other) noexcept {
    if (this == &other) return *this;
    blocks_ = std::move(other.blocks_);
    folders_ = std::move(other.folders_);
    names_ = std::move(other.names_);
    size_ = std::exchange(other.size_, 0);
    used_ = std::exchange(other.used_, 0);
    blockSize_ = std::exchange(other.blockSize_, 0);
    markFolder_ = std::exchange(other.markFolder_, nullptr);
    markAt_ = std::exchange(other.markAt_, 0);
    hasMark_ = std::exchange(other.hasMark_, false);
    other.blocks_.clear();
    other.folders_.clear();
    other.names_.clear();
    return *this;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  FileRecord& operator[](size_t i) { return blocks_[i / kBlockRecords][i % kBlockRecords]; }
  const FileRecord& operator[](size_t i) const {
    return blocks_[i / kBlockRecords][i % kBlockRecords];
  }
  FileRecord& at(size_t i);
  const FileRecord& at(size_t i) const;
  iterator begin();
  iterator end();
  const_iterator begin() const;
  const_iterator end() const;

  void push_back(FileRecord&& f);
  template <class... A>
  FileRecord& emplace_back(A&&... a) {
    push_back(FileRecord(std::forward<A>(a)...));
    return (*this)[size_ - 1];
  }
  void resize(size_t n);

  // Keeps `path` (a folder, ending in "/") for the entries added in it; the pointer stays
  // valid until clear().
  const std::string* AddFolder(std::string path);
  // Appends `f` as the entry `name` in `folder` (from AddFolder), with `target` as its Target
  // when `hasTarget` (else its Target is its path). f's own strings, if any, are dropped.
  void Add(FileRecord&& f, const std::string* folder, std::string_view name, bool hasTarget = false,
           std::string_view target = {});
  // Gives entry `i` `target` as its Target, in the store when the entry points there.
  void SetTarget(size_t i, std::string_view target);

  // Drops every entry and the whole store.
  void clear();
  void shrink_to_fit() { blocks_.shrink_to_fit(); }

 private:
  // Takes room for an entry of `n` bytes (rounded up to 8) in `folder` from the last block of
  // the store, opening a new block when it is full, and writes the folder's mark before it
  // unless the block's last mark is that folder's. Returns the room and how far back, in
  // 8-byte steps, the mark lies.
  std::pair<char*, uint32_t> Allocate(const std::string* folder, size_t n);
  // Copies an entry's names into the store.
  FileRecord::Stored* Store(const std::string* folder, std::string_view name, bool hasTarget,
                            std::string_view target);

  // Records in blocks of a fixed count: appending never moves the records already there (a
  // large scan never holds the catalogue twice while it grows), and, unlike a deque's small
  // nodes, costs nothing beside the records themselves.
  static constexpr size_t kBlockRecords = 4096;
  std::vector<std::unique_ptr<FileRecord[]>> blocks_;
  size_t size_ = 0;
  std::deque<std::string> folders_;
  std::vector<std::unique_ptr<char[]>> names_;  // the name store's blocks
  size_t used_ = 0;                             // bytes taken in the last block
  size_t blockSize_ = 0;                        // size of the last block
  // The folder whose mark was written last in the last block, and that mark's offset there:
  // the entries of one folder, added one after another, share it.
  const std::string* markFolder_ = nullptr;
  size_t markAt_ = 0;
  bool hasMark_ = false;  // the last block holds a mark (markFolder_'s, at markAt_)
};

// Walks the records in order (for range loops and copies; the engine itself indexes).
template <bool kConst>
class Catalogue::Iter {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = FileRecord;
  using difference_type = std::ptrdiff_t;
  using pointer = std::conditional_t<kConst, const FileRecord*, FileRecord*>;
  using reference = std::conditional_t<kConst, const FileRecord&, FileRecord&>;
  using Owner = std::conditional_t<kConst, const Catalogue*, Catalogue*>;

  Iter() = default;
  Iter(Owner c, size_t i) : c_(c), i_(i) {}
  reference operator*() const { return (*c_)[i_]; }
  pointer operator->() const { return &(*c_)[i_]; }
  Iter& operator++() {
    ++i_;
    return *this;
  }
  Iter operator++(int) {
    Iter old = *this;
    ++i_;
    return old;
  }
  friend bool operator==(const Iter& a, const Iter& b) { return a.i_ == b.i_ && a.c_ == b.c_; }

 private:
  Owner c_ = nullptr;
  size_t i_ = 0;
};

inline Catalogue::iterator Catalogue::begin() {
  return {this, 0};
}
inline Catalogue::iterator Catalogue::end() {
  return {this, size_};
}
inline Catalogue::const_iterator Catalogue::begin() const {
  return {this, 0};
}
inline Catalogue::const_iterator Catalogue::end() const {
  return {this, size_};
}

}  // namespace tspot::engine
