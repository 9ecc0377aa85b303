#pragma once
// The catalogue's container: the records of every file a search found, and the store of
// their names. The scan keeps each folder's path once and each file's name once, in large
// blocks; a record holds one pointer into them (see FINFO). Records live in a deque, which
// grows block by block: appending never copies the records already there, so a large scan
// never holds the catalogue twice while it grows.
//
// Entries added with Add point into the store, which lives until clear(); entries pushed
// whole (push_back, emplace_back) own their strings, as tests and copies do.

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Finfo.h"

namespace tspot::engine {

class Catalogue {
 public:
  Catalogue() = default;
  Catalogue(std::initializer_list<FINFO> entries) : records_(entries) {}
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  FINFO& operator[](size_t i) { return records_[i]; }
  const FINFO& operator[](size_t i) const { return records_[i]; }
  FINFO& at(size_t i) { return records_.at(i); }
  const FINFO& at(size_t i) const { return records_.at(i); }
  auto begin() { return records_.begin(); }
  auto end() { return records_.end(); }
  auto begin() const { return records_.begin(); }
  auto end() const { return records_.end(); }

  void push_back(FINFO&& f) { records_.push_back(std::move(f)); }
  template <class... A>
  FINFO& emplace_back(A&&... a) {
    return records_.emplace_back(std::forward<A>(a)...);
  }
  void resize(size_t n) { records_.resize(n); }

  // Keeps `path` (a folder, ending in "/") for the entries added in it; the pointer stays
  // valid until clear().
  const std::string* AddFolder(std::string path);
  // Appends `f` as the entry `name` in `folder` (from AddFolder), with `target` as its Target
  // when `hasTarget` (else its Target is its path). f's own strings, if any, are dropped.
  void Add(FINFO&& f, const std::string* folder, std::string_view name, bool hasTarget = false,
           std::string_view target = {});
  // Gives entry `i` `target` as its Target, in the store when the entry points there.
  void SetTarget(size_t i, std::string_view target);

  // Drops every entry and the whole store.
  void clear();
  void shrink_to_fit() { records_.shrink_to_fit(); }

 private:
  // Copies `n` bytes (aligned to 8) into the current block, opening a new one when full.
  char* Allocate(size_t n);
  // Copies an entry's names into the store.
  FINFO::Stored* Store(const std::string* folder, std::string_view name, bool hasTarget,
                       std::string_view target);

  std::deque<FINFO> records_;
  std::deque<std::string> folders_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = 0;       // bytes taken in the last block
  size_t blockSize_ = 0;  // size of the last block
};

}  // namespace tspot::engine
