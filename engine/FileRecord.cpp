/*
 * Keeps an entry's names behind one tagged word, loc_, which points either into the catalogue's
 * store or to strings the record owns. Reading works on both forms; copying or changing names
 * first makes an owned set through CopyNames. Moving hands the word over as it is, so a moved
 * record may still depend on the catalogue.
 */
#include "engine/FileRecord.h"

namespace tspot::engine {

FileRecord::FileRecord(std::string path) {
  auto* o = new Owned{std::move(path), {}, false};
  // The allocation is aligned to at least 8 bytes, which leaves the low three bits free for the
  // tag and the kind, here 0 (kPlain).
  loc_ = reinterpret_cast<uintptr_t>(o) | kOwnedBit;
}

FileRecord::Owned* FileRecord::CopyNames() const {
  auto* o = new Owned{Path(), {}, HasOwnTarget()};
  if (o->hasTarget) o->target = Target();
  return o;
}

FileRecord::FileRecord(const FileRecord& other)
    : Size(other.Size), Id(other.Id), MTime(other.MTime), CTime(other.CTime) {
  loc_ = static_cast<uintptr_t>(other.Kind());
  // A record without names stays so, with only its kind and no allocation.
  if ((other.loc_ & kPtrMask) == 0) return;
  loc_ |= reinterpret_cast<uintptr_t>(other.CopyNames()) | kOwnedBit;
}

FileRecord& FileRecord::operator=(const FileRecord& other) {
  // The copy is made in full before the move, so a failed allocation leaves this record as it was.
  if (this != &other) *this = FileRecord(other);
  return *this;
}

FileRecord::FileRecord(FileRecord&& other) noexcept
    : Size(other.Size), Id(other.Id), MTime(other.MTime), CTime(other.CTime), loc_(other.loc_) {
  // The source keeps its kind but loses pointer and owned bit, or both destructors would delete
  // the same strings.
  other.loc_ &= kKindMask;
}

FileRecord& FileRecord::operator=(FileRecord&& other) noexcept {
  if (this != &other) {
    Release();
    Size = other.Size;
    Id = other.Id;
    MTime = other.MTime;
    CTime = other.CTime;
    loc_ = other.loc_;
    other.loc_ &= kKindMask;
  }
  return *this;
}

void FileRecord::Release() {
  if (Owned* o = owned()) delete o;
  loc_ &= kKindMask;
}

std::string FileRecord::Path() const {
  if (const Owned* o = owned()) return o->path;
  std::string p;
  if (const Stored* s = stored()) {
    const size_t len = std::char_traits<char>::length(s->name);
    p.reserve(s->folder().size() + len);
    p += s->folder();
    p.append(s->name, len);
  }
  return p;
}

bool FileRecord::HasOwnTarget() const {
  if (const Owned* o = owned()) return o->hasTarget;
  const Stored* s = stored();
  return s && s->hasTarget();
}

std::string FileRecord::Target() const {
  if (const Owned* o = owned()) return o->hasTarget ? o->target : o->path;
  if (const Stored* s = stored(); s && s->hasTarget()) return s->target();
  return Path();
}

std::pair<std::string_view, std::string_view> FileRecord::TargetPieces() const {
  // Both choices are stored strings, so the view points into the record and not at a temporary.
  if (const Owned* o = owned()) return {o->hasTarget ? o->target : o->path, {}};
  if (const Stored* s = stored()) {
    if (s->hasTarget()) return {s->target(), {}};
    return {s->folder(), s->name};
  }
  return {};
}

FileRecord::Owned& FileRecord::Own() {
  if (Owned* o = owned()) return *o;
  Owned* o = CopyNames();
  // The old pointer needs no freeing: the names it led to belong to the catalogue.
  loc_ = reinterpret_cast<uintptr_t>(o) | kOwnedBit | (loc_ & kKindMask);
  return *o;
}

void FileRecord::SetPath(std::string path) {
  Owned& o = Own();
  // The old path becomes the target: /a/x renamed to /a/y has target /a/x. Renamed back, the two
  // are equal and the target is dropped again.
  if (!o.hasTarget) {
    o.target = std::move(o.path);
    o.hasTarget = true;
  }
  o.path = std::move(path);
  if (o.target == o.path) {
    o.target.clear();
    o.hasTarget = false;
  }
}

void FileRecord::SetTarget(std::string target) {
  Owned& o = Own();
  // Compared before the move empties target. An empty target on a record with a path is kept as
  // its own, meaning unresolved.
  o.hasTarget = target != o.path;
  o.target = o.hasTarget ? std::move(target) : std::string();
}

}  // namespace tspot::engine
