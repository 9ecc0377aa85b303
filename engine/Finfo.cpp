#include "engine/Finfo.h"

#include <algorithm>

namespace tspot::engine {

FINFO::FINFO(std::string path) {
  auto* o = new Owned{std::move(path), {}, false};
  loc_ = reinterpret_cast<uintptr_t>(o) | kOwnedBit;
}

FINFO::FINFO(const FINFO& other)
    : Size(other.Size), Id(other.Id), MTime(other.MTime), CTime(other.CTime) {
  loc_ = static_cast<uintptr_t>(other.Kind());
  if ((other.loc_ & kPtrMask) == 0) return;
  auto* o = new Owned{other.Path(), {}, other.HasOwnTarget()};
  if (o->hasTarget) o->target = other.Target();
  loc_ |= reinterpret_cast<uintptr_t>(o) | kOwnedBit;
}

FINFO& FINFO::operator=(const FINFO& other) {
  if (this != &other) *this = FINFO(other);
  return *this;
}

FINFO::FINFO(FINFO&& other) noexcept
    : Size(other.Size), Id(other.Id), MTime(other.MTime), CTime(other.CTime), loc_(other.loc_) {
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

int FINFO::CompareTarget(const FINFO& other) const {
  const auto [a0, a1] = TargetPieces();
  const auto [b0, b1] = other.TargetPieces();
  const std::string_view a[2] = {a0, a1};
  const std::string_view b[2] = {b0, b1};
  size_t ai = 0, bi = 0, ao = 0, bo = 0;
  for (;;) {
    while (ai < 2 && ao == a[ai].size()) ++ai, ao = 0;
    while (bi < 2 && bo == b[bi].size()) ++bi, bo = 0;
    if (ai == 2 || bi == 2) return ai == 2 ? (bi == 2 ? 0 : -1) : 1;
    const size_t n = std::min(a[ai].size() - ao, b[bi].size() - bo);
    const int c = std::char_traits<char>::compare(a[ai].data() + ao, b[bi].data() + bo, n);
    if (c != 0) return c < 0 ? -1 : 1;
    ao += n;
    bo += n;
  }
}

FINFO::Owned& FINFO::Own() {
  if (Owned* o = owned()) return *o;
  auto* o = new Owned{Path(), {}, HasOwnTarget()};
  if (o->hasTarget) o->target = Target();
  loc_ = reinterpret_cast<uintptr_t>(o) | kOwnedBit | (loc_ & kKindMask);
  return *o;
}

void FINFO::SetPath(std::string path) {
  Owned& o = Own();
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
