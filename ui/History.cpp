/*
 * Moves a text to the front of a list, erasing its match before the trim, so re-entering one of 20
 * items drops no other.
 */
#include "ui/History.h"

#include <algorithm>

#include "platform/CaseFold.h"

namespace tspot::ui {

void UpdateHistory(std::vector<std::string>& items, const std::string& text) {
  auto it = std::find_if(items.begin(), items.end(),
                         [&](const std::string& s) { return platform::EqualsIgnoreCase(s, text); });
  if (it != items.end()) items.erase(it);
  while (items.size() >= 20) items.pop_back();
  items.insert(items.begin(), text);
}

}  // namespace tspot::ui
