/*
 * Sorts row numbers rather than the rows themselves: OrderByText and OrderByNumber start from the
 * identity order and stable-sort it by the values the numbers refer to. ApplyOrder then rearranges
 * the caller's vector and returns the inverse mapping. CompareText repeats the rules of
 * OrderByText, so a change to one must be made in both.
 */
#include "ui/RowOrder.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <algorithm>
#include <numeric>

namespace tspot::ui {

namespace {

QCollator MakeCollator() {
  QCollator c;
  c.setCaseSensitivity(Qt::CaseInsensitive);
  return c;
}

std::vector<int> Identity(size_t n) {
  std::vector<int> rows(n);
  std::iota(rows.begin(), rows.end(), 0);
  return rows;
}

}  // namespace

int CompareText(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return a.isEmpty() ? (b.isEmpty() ? 0 : -1) : 1;
  static const QCollator collator = MakeCollator();
  return collator.compare(a.toCaseFolded(), b.toCaseFolded());
}

std::vector<int> OrderByText(const std::vector<QString>& texts, int order) {
  std::vector<int> rows = Identity(texts.size());
  if (texts.size() < 2) return rows;
  // One sort key per row: comparing keys is far cheaper than collating pairs of texts.
  const QCollator collator = MakeCollator();
  std::vector<QCollatorSortKey> keys;
  keys.reserve(texts.size());
  // Folded first: in the C locale the collator's keys would still tell case apart.
  for (const QString& t : texts) keys.push_back(collator.sortKey(t.toCaseFolded()));
  auto cmp = [&](int a, int b) {
    const QString& ta = texts[static_cast<size_t>(a)];
    const QString& tb = texts[static_cast<size_t>(b)];
    int c;
    if (ta.isEmpty() || tb.isEmpty())
      c = ta.isEmpty() ? (tb.isEmpty() ? 0 : -1) : 1;
    else
      c = keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]);
    // The sign flip reverses unequal texts only, so descending order puts empty texts last, while
    // ties give 0 either way and stay in place.
    return order * c < 0;
  };
  std::stable_sort(rows.begin(), rows.end(), cmp);
  return rows;
}

std::vector<int> OrderByNumber(const std::vector<int>& numbers, int order) {
  std::vector<int> rows = Identity(numbers.size());
  std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
    int na = numbers[static_cast<size_t>(a)], nb = numbers[static_cast<size_t>(b)];
    // Swapping the comparison, not reversing an ascending result, keeps ties in order: {5, 7, 5}
    // descending gives rows 1, 0, 2.
    return order > 0 ? na < nb : na > nb;
  });
  return rows;
}

std::vector<int> ApplyOrder(std::vector<int>& rows, const std::vector<int>& newOrder) {
  std::vector<int> newRowOf(rows.size());
  std::vector<int> sorted(rows.size());
  // Rows {10, 20, 30} with `newOrder` {2, 0, 1} become {30, 10, 20}, and `newRowOf` is {1, 2, 0}.
  // An old row missing from `newOrder` would lose its value.
  for (size_t r = 0; r < newOrder.size(); ++r) {
    newRowOf[static_cast<size_t>(newOrder[r])] = static_cast<int>(r);
    sorted[r] = rows[static_cast<size_t>(newOrder[r])];
  }
  rows.swap(sorted);
  return newRowOf;
}

}  // namespace tspot::ui
