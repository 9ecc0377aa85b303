#pragma once
// The drop-down histories of the window's boxes (directory, mask, keep folders).

#include <string>
#include <vector>

namespace tspot::ui {

// Moves `text` to the top of a drop-down history: removes its first equal item (ignoring
// case), trims the list to 19 items, and inserts it first. At most 20 items, most recent first.
void UpdateHistory(std::vector<std::string>& items, const std::string& text);

}  // namespace tspot::ui
