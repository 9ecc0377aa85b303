#include "actions/ListActionHost.h"

namespace tspot::actions {

void ListActionHost::RemoveRow(int row) {
  auto at = static_cast<size_t>(row);
  lists_.equalFiles.erase(lists_.equalFiles.begin() + static_cast<std::ptrdiff_t>(at));
  lists_.equalSelected.erase(lists_.equalSelected.begin() + static_cast<std::ptrdiff_t>(at));
}

Answer ListActionHost::MessageBox(const std::string& caption, const std::string& text,
                                  Buttons buttons) {
  if (onMessage) return onMessage(caption, text, buttons);
  return DismissedAnswer(buttons);
}

void ListActionHost::NextGroup() {
  int next = lists_.selectedGroup + 1;
  if (next < lists_.GroupCount()) lists_.SelectGroup(next);
}

void ListActionHost::SelectGroup(int row) {
  // The row on display stays as it is, as a list selecting its own selected row does.
  if (row == lists_.selectedGroup) return;
  lists_.SelectGroup(row);
}

}  // namespace tspot::actions
