/*
 * Answers a Qt view's questions about the listed files by going from the row to its catalogue
 * index and from there to the file's record, so no cell text is stored here. Check boxes read and
 * write the shared marks by that same index, and appear only once marks were given. Sorting builds
 * one key per row, works out a new order of the old positions and hands it to the base model's
 * Reorder.
 */
#include "ui/EqualFilesModel.h"

#include <QDateTime>
#include <algorithm>
#include <numeric>
#include <string_view>
#include <utility>

#include "actions/Marks.h"
#include "ui/Icons.h"
#include "ui/PathDelegate.h"
#include "ui/PathText.h"
#include "ui/RowOrder.h"
#include "ui/SizeText.h"

namespace tspot::ui {

namespace {

// The folder part of `path` (up to and with its last "/") and the name after it.
std::pair<std::string_view, std::string_view> Split(std::string_view path) {
  // Cuts "/data/a.txt" into "/data/" and "a.txt". Both parts are views into the caller's text, so
  // they must be used while that text lives; the callers here turn them into a QString within the
  // same expression.
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {{}, path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// Nanoseconds become whole milliseconds by integer division, so 1'999'999 gives 1 ms; the finest
// display below shows seconds. The QDateTime is in local time.
QDateTime Modified(int64_t ns) {
  return QDateTime::fromMSecsSinceEpoch(ns / 1'000'000);
}

}  // namespace

QString KindText(int kind) {
  switch (kind) {
    case engine::kHardLink:
      return EqualFilesModel::tr("Hard link");
    case engine::kSymlink:
      return EqualFilesModel::tr("Symbolic link");
    case engine::kShortcut:
      return EqualFilesModel::tr("Shortcut");
    default:
      return EqualFilesModel::tr("File");
  }
}

EqualFilesModel::EqualFilesModel(RecordLookup lookup, QObject* parent)
    : ResultListModel(std::move(lookup), kColumnCount, parent) {}

QVariant EqualFilesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Committed()) return {};
  // The reset clears the rows before the catalogue; the check only guards a stale row.
  const engine::FileRecord* f = Record(IndexOf(index.row()));
  if (!f) return {};
  if (role == Qt::CheckStateRole) {
    // An empty answer differs from Unchecked: Qt draws a box for any valid check state, so the
    // other columns, and a model without marks, must return nothing.
    if (!marks_ || index.column() != kName) return {};
    return marks_->IsMarked(IndexOf(index.row())) ? Qt::Checked : Qt::Unchecked;
  }
  const int column = index.column();
  if (role == Qt::TextAlignmentRole && column == kSize)
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (column == kName) {
    switch (role) {
      case Qt::DisplayRole:
        return DisplayText(Split(f->Path()).second);
      case Qt::DecorationRole:
        return ActionImage(f->Kind());
      case Qt::ToolTipRole:
        // A plain file shows no tip; a link, shortcut or hard-linked name shows the file it
        // stands for, as plain text whatever the name holds.
        if (f->Kind() == engine::kPlain) return {};
        return PlainTip(DisplayText(f->Target()));
      case kTargetRole:
        return f->Kind() == engine::kPlain ? QVariant() : QVariant(DisplayText(f->Target()));
      case kWholePathRole:
        return DisplayText(f->Path());
      default:
        return {};
    }
  }
  if (column == kFolder) {
    switch (role) {
      case Qt::DisplayRole:
        return DisplayText(Split(f->Path()).first);
      case kTargetRole:
        return f->Kind() == engine::kPlain ? QVariant() : QVariant(DisplayText(f->Target()));
      case kWholePathRole:
        return DisplayText(f->Path());
      default:
        return {};
    }
  }
  if (role == Qt::DisplayRole) {
    switch (column) {
      case kSize:
        return SizeText(f->Size);
      case kModified:
        return QLocale().toString(Modified(f->MTime), QStringLiteral("yyyy-MM-dd HH:mm"));
      case kKind:
        return KindText(f->Kind());
      default:
        return {};
    }
  }
  if (role == Qt::ToolTipRole) {
    if (column == kSize) return ExactBytesText(f->Size);
    if (column == kModified)
      return QLocale().toString(Modified(f->MTime), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  }
  return {};
}

QVariant EqualFilesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kName:
      return tr("Name");
    case kFolder:
      return tr("Folder");
    case kSize:
      return tr("Size");
    case kModified:
      return tr("Modified");
    case kKind:
      return tr("Kind");
    default:
      return {};
  }
}

Qt::ItemFlags EqualFilesModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = ResultListModel::flags(index);
  // Column 0 is kName, the one column for which data() gives a check state; setData accepts the
  // same column, so the box that is shown can be clicked.
  if (marks_ && index.isValid() && index.column() == 0) f |= Qt::ItemIsUserCheckable;
  return f;
}

bool EqualFilesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!marks_ || role != Qt::CheckStateRole || !index.isValid() || index.column() != 0 ||
      index.row() >= Committed())
    return ResultListModel::setData(index, value, role);
  // The mark is set for the catalogue index, not the row number, so it stays with its file when
  // sorting moves the row.
  marks_->Set(IndexOf(index.row()), value.toInt() == Qt::Checked);
  emit dataChanged(index, index, {Qt::CheckStateRole});
  emit MarksChanged();
  return true;
}

void EqualFilesModel::MarksRepaint() {
  // Without rows the last index would be row -1, which is no valid end for dataChanged.
  if (Committed() > 0)
    emit dataChanged(index(0, 0), index(Committed() - 1, 0), {Qt::CheckStateRole});
}

void EqualFilesModel::Sort(int column, int order) {
  // Comes before Indexes() is read, so that the keys and the order given to Reorder are built from
  // the same rows.
  Flush();
  const std::vector<int>& rows = Indexes();
  std::vector<const engine::FileRecord*> records;
  records.reserve(rows.size());
  // A missing record is kept as null: dropping it would shift the later positions, and the order
  // would no longer match the rows.
  for (int i : rows) records.push_back(Record(i));
  if (column == kSize || column == kModified) {
    std::vector<int64_t> keys;
    keys.reserve(records.size());
    for (const engine::FileRecord* f : records)
      keys.push_back(!f ? -1 : column == kSize ? f->Size : f->MTime);
    // Holds old positions in their new sequence: sizes 30, 10, 20 in ascending order give 1, 2, 0.
    std::vector<int> newOrder(keys.size());
    std::iota(newOrder.begin(), newOrder.end(), 0);
    std::stable_sort(newOrder.begin(), newOrder.end(), [&](int a, int b) {
      const int64_t ka = keys[static_cast<size_t>(a)], kb = keys[static_cast<size_t>(b)];
      // Both directions compare strictly. Negating `<` for the descending case would call equal
      // keys smaller than each other, which std::stable_sort does not allow, and ties would lose
      // their order.
      return order > 0 ? ka < kb : ka > kb;
    });
    Reorder(newOrder);
    return;
  }
  std::vector<QString> texts;
  texts.reserve(records.size());
  for (const engine::FileRecord* f : records) {
    if (!f) {
      texts.emplace_back();
    } else if (column == kName) {
      texts.push_back(DisplayText(Split(f->Path()).second));
    } else if (column == kKind) {
      texts.push_back(KindText(f->Kind()));
    } else {
      // The folder column lands here with the whole path, so files of one folder are ordered by
      // name among themselves.
      texts.push_back(DisplayText(f->Path()));
    }
  }
  Reorder(OrderByText(texts, order));
}

}  // namespace tspot::ui
