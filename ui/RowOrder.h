#pragma once
// Orders list rows the way the window's sorts do: texts compared ignoring case in the user's
// locale (an empty text first), numbers compared as numbers; ties keep their current order.

#include <QString>
#include <vector>

namespace tspot::ui {

// The old row numbers in their new order. `order` is 1 (ascending) or -1 (descending).
std::vector<int> OrderByText(const std::vector<QString>& texts, int order);
std::vector<int> OrderByNumber(const std::vector<int>& numbers, int order);

// Puts `rows` into the order `newOrder` (old row numbers in their new order, as the
// functions above give it) and returns, for each old row, its new row number.
std::vector<int> ApplyOrder(std::vector<int>& rows, const std::vector<int>& newOrder);

// Three-way comparison of two texts as the sorts above do it: <0, 0, >0.
int CompareText(const QString& a, const QString& b);

}  // namespace tspot::ui
