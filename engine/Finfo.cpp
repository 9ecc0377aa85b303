#include "engine/Finfo.h"

namespace tspot::engine {

FINFO::FINFO(const FINFO& other)
    : Size(other.Size),
      Kind(other.Kind),
      Id(other.Id),
      MTime(other.MTime),
      CTime(other.CTime),
      path_(other.path_),
      target_(other.target_ ? std::make_unique<std::string>(*other.target_) : nullptr) {}

FINFO& FINFO::operator=(const FINFO& other) {
  if (this != &other) *this = FINFO(other);
  return *this;
}

void FINFO::SetPath(std::string path) {
  if (!target_) target_ = std::make_unique<std::string>(std::move(path_));
  path_ = std::move(path);
  if (*target_ == path_) target_.reset();
}

void FINFO::SetTarget(std::string target) {
  if (target == path_)
    target_.reset();
  else
    target_ = std::make_unique<std::string>(std::move(target));
}

}  // namespace tspot::engine
