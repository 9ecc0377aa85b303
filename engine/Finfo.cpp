/*
 * Keeps an entry's names behind one word, loc_, which packs the kind bits, kOwnedBit and a pointer
 * to either an Owned or a Stored record. Reads go to whichever is there; with neither, the path
 * comes out empty. The setters call Own() first, which swaps a Stored for an Owned copy, so stored
 * names are not altered here. Release() deletes only an Owned.
 */
#include "engine/Finfo.h"

namespace tspot::engine {

FINFO::FINFO(std::string path) {
  auto* o = new Owned{std::move(path), {}, false};
  loc_ = reinterpret_cast<uintptr_t>(o) | kOwnedBit;
}

FINFO::Owned* FINFO::CopyNames() const {
  auto* o = new Owned{Path(), {}, HasOwnTarget()};
  if (o->hasTarget) o->target = Target();
  return o;
}

FINFO::FINFO(const FINFO& other)
    : Size(other.Size), Id(other.Id), MTime(other.MTime), CTime(other.CTime) {
  loc_ = static_cast<uintptr_t>(other.Kind());
  if ((other.loc_ & kPtrMask) == 0) return;
  loc_ |= reinterpret_cast<uintptr_t>(other.CopyNames()) | kOwnedBit;
}

FINFO& FINFO::operator=(const FINFO& other) {
  // The copy is built first and then moved in, so an allocation that throws leaves this entry as
  // it was.
  if (this != &other) *this = FINFO(other);
  return *this;
}

FINFO::FINFO(FINFO&& other) noexcept
    : Size(other.Size), Id(other.Id), MTime(other.MTime), CTime(other.CTime), loc_(other.loc_) {
  // Only the kind stays behind, so the Owned has a single holder and is not deleted twice.
  other.loc_ &= kKindMask;
}

FINFO& FINFO::operator=(FINFO&& other) noexcept {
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

void FINFO::Release() {
  if (Owned* o = owned()) delete o;
  loc_ &= kKindMask;
}

std::string FINFO::Path() const {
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

bool FINFO::HasOwnTarget() const {
  if (const Owned* o = owned()) return o->hasTarget;
  const Stored* s = stored();
  return s && s->hasTarget();
}

std::string FINFO::Target() const {
  if (const Owned* o = owned()) return o->hasTarget ? o->target : o->path;
  if (const Stored* s = stored(); s && s->hasTarget()) return s->target();
  return Path();
}

std::pair<std::string_view, std::string_view> FINFO::TargetPieces() const {
  if (const Owned* o = owned()) return {o->hasTarget ? o->target : o->path, {}};
  if (const Stored* s = stored()) {
    if (s->hasTarget()) return {s->target(), {}};
    return {s->folder(), s->name};
  }
  return {};
}

FINFO::Owned& FINFO::Own() {
  if (Owned* o = owned()) return *o;
  Owned* o = CopyNames();
  // Replaced only after CopyNames() has read the names through the old loc_.
  loc_ = reinterpret_cast<uintptr_t>(o) | kOwnedBit | (loc_ & kKindMask);
  return *o;
}

void FINFO::SetPath(std::string path) {
  Owned& o = Own();
  // The old path becomes the target before it is overwritten: "/a" renamed to "/b" keeps target
  // "/a", and renaming it back drops the target again.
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

void FINFO::SetTarget(std::string target) {
  Owned& o = Own();
  o.hasTarget = target != o.path;
  o.target = o.hasTarget ? std::move(target) : std::string();
}

}  // namespace tspot::engine
