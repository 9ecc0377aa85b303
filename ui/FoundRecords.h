#pragma once
// The groups a running search has found, as the window keeps them until the search ends:
// each group's entries and copies of their records (the catalogue being filled is the
// worker's), looked up by catalogue index. Only entries of groups are held, a small part of a
// large catalogue, so the look-ups are sorted tables of what is held, not tables over every
// index: 8 bytes a record and 12 a group, where hash maps took about 40 and 80. The names go
// into a store of their own, each folder's path once and each name once in large blocks,
// rather than two strings per record: at a million files the copies are the part of the
// window's memory that grows with the files.
//
// Groups arrive in batches; the tables take a batch's entries unsorted and are sorted again
// (the new part sorted, then merged) at the first look-up after it, so a batch costs one pass
// over the tables, not one per entry. Single-threaded: the window's thread only.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Catalogue.h"
#include "engine/FileRecord.h"

namespace tspot::ui {

class FoundRecords {
 public:
  // Keeps `record` (a copy that owns its names) for catalogue entry `index`. An entry already
  // held (a record in two groups' lists) keeps its first copy.
  void Add(int index, engine::FileRecord&& record);
  // Keeps the entries of the group whose first entry is entries[0], in their order.
  void AddGroup(const std::vector<int>& entries);
  // The record of catalogue entry `index`, or null when no group found so far holds it. Valid
  // until Clear.
  const engine::FileRecord* Find(int index) const;
  // The entries of the group whose first entry is `anchor`, or none. Valid until the next Add,
  // AddGroup or Clear.
  std::span<const int> EntriesOf(int anchor) const;
  size_t Size() const;
  // Drops every record and group and frees their memory.
  void Clear();

 private:
  struct Held {
    int index;          // catalogue index
    uint32_t position;  // in store_
  };
  struct Group {
    int anchor;
    uint32_t first;  // in entries_
    uint32_t count;
  };
  // Sorts what was added since the last look-up into the tables (the first copy of an index
  // kept).
  void Settle() const;

  engine::Catalogue store_;
  mutable std::vector<Held> held_;  // sorted by index up to settledHeld_
  mutable size_t settledHeld_ = 0;
  mutable std::vector<Group> groups_;  // sorted by anchor up to settledGroups_
  mutable size_t settledGroups_ = 0;
  std::vector<int> entries_;  // each group's entries, groups in the order found
  // Each folder's path in the store (the key views the store's string).
  std::unordered_map<std::string_view, const std::string*> folders_;
};

}  // namespace tspot::ui
