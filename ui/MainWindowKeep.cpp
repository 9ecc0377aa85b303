// The keep folders and the keep rule: which files of a group the actions never touch and
// which one they keep. The controls feed SearchResult::Keep, which the listing's pre-selection,
// every action, the batch and the reclaimable figure read.
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

#include "actions/ErrorBox.h"
#include "engine/GroupFinder.h"
#include "engine/KeepPolicy.h"
#include "engine/Reclaimable.h"
#include "engine/SearchProgress.h"
#include "engine/SizeFormat.h"
#include "ui/DirectoryText.h"
#include "ui/GroupListModel.h"
#include "ui/History.h"
#include "ui/MainWindow.h"
#include "ui/PathText.h"
#include "ui/WindowHost.h"

namespace tspot::ui {

void MainWindow::SetUpKeep() {
  connect(KeepFoldersBox, &QComboBox::editTextChanged, this, [this] { KeepChange(); });
  connect(KeepRule, &QComboBox::currentIndexChanged, this, [this] {
    KeepChange();
    // The group on display is pre-selected afresh under the new rule.
    const int row = SelectedGroupRow();
    if (row >= 0 && !actionRunning_ && !closing_) ListGroup(groups_->Caption(row));
  });
  KeepChange();
}

void MainWindow::KeepChange() {
  engine::KeepPolicy keep;
  keep.keepFolders = KeepFoldersFromText(BytesFromText(KeepFoldersBox->currentText()));
  keep.rule = static_cast<engine::KeepRule>(std::clamp(KeepRule->currentIndex(), 0, 4));
  // A folder being typed does not exist yet: the field says so, and only a search or an
  // action started with it is refused (KeepFoldersUsable).
  keepProblem_ = DisplayText(keep.Resolve());
  KeepFoldersBox->setToolTip(keepProblem_.isEmpty() ? QString() : PlainTip(keepProblem_));
  KeepFoldersBox->setStyleSheet(
      keepProblem_.isEmpty() ? QString() : QStringLiteral("QComboBox { color: red; }"));
  result_.Keep = std::move(keep);
  result_.ReclaimableBytes = engine::Reclaimable(result_);
  ShowReclaimable();
  // The group list's "Reclaimable" column follows the same keep folders and rule.
  groups_->Recount();
}

bool MainWindow::KeepFoldersUsable() {
  KeepChange();
  if (keepProblem_.isEmpty()) return true;
  AskUser(QString::fromUtf8(actions::kErrorCaption),
          keepProblem_ + tr(".\nFiles under it could not be kept: correct the keep folders first."),
          actions::Buttons::Ok);
  return false;
}

void MainWindow::RememberKeepFolders() {
  const std::string text = BytesFromText(KeepFoldersBox->currentText());
  if (text.empty()) return;
  std::vector<std::string> items;
  for (int i = 0; i < KeepFoldersBox->count(); ++i)
    items.push_back(BytesFromText(KeepFoldersBox->itemText(i)));
  UpdateHistory(items, text);
  const QSignalBlocker quiet(KeepFoldersBox);
  KeepFoldersBox->clear();
  for (const std::string& s : items) KeepFoldersBox->addItem(TextFromBytes(s));
  KeepFoldersBox->setCurrentIndex(0);
}

void MainWindow::ShowReclaimable() {
  // Shown with the summary line, and empty when it is.
  const int groups = search_ ? foundGroups_ : result_.GroupsRecorded;
  const int64_t bytes = search_ ? foundReclaimable_ : result_.ReclaimableBytes;
  if (SummaryLine->text().isEmpty() || groups == 0) {
    ReclaimableField->clear();
    ReclaimableField->setToolTip(QString());
    return;
  }
  ReclaimableField->setText(tr("Reclaimable: %1").arg(DisplayText(engine::ShortSize(bytes))));
  ReclaimableField->setCursorPosition(0);
  ReclaimableField->setToolTip(DisplayText(engine::ReclaimableText(bytes)));
}

}  // namespace tspot::ui
