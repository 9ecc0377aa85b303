#include "engine/Finfo.h"

namespace tspot::engine {

void FINFO::SetPath(std::string path) {
  if (targetIsPath_) {
    target_ = path_;
    targetIsPath_ = false;
  }
  path_ = std::move(path);
  if (target_ == path_) {
    target_.clear();
    targetIsPath_ = true;
  }
}

void FINFO::SetTarget(std::string target) {
  if (target == path_) {
    target_.clear();
    targetIsPath_ = true;
  } else {
    target_ = std::move(target);
    targetIsPath_ = false;
  }
}

}  // namespace tspot::engine
