#pragma once
// The records of the groups a running search has found, as the window keeps them until the
// search ends: copies (the catalogue being filled is the worker's), looked up by catalogue
// index. Only entries of groups are held, a small part of a large catalogue, so the index is a
// map rather than a table over every index. The names go into a store of their own, each
// folder's path once and each name once in large blocks, rather than two strings per record:
// at a million files the copies are the part of the window's memory that grows with the files.

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/Catalogue.h"
#include "engine/FileRecord.h"

namespace tspot::ui {

class FoundRecords {
 public:
  // Keeps `record` (a copy that owns its names) for catalogue entry `index`; an entry already
  // held is kept once (a record in two groups' lists) and false is returned.
  bool Add(int index, engine::FileRecord&& record);
  // The record of catalogue entry `index`, or null when no group found so far holds it. Valid
  // until Clear.
  const engine::FileRecord* Find(int index) const;
  size_t Size() const { return position_.size(); }
  // Drops every record and frees the store.
  void Clear();

 private:
  engine::Catalogue store_;
  std::unordered_map<int, size_t> position_;  // catalogue index -> record in store_
  // Each folder's path in the store (the key views the store's string).
  std::unordered_map<std::string_view, const std::string*> folders_;
};

}  // namespace tspot::ui
