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
#include "ui/MainForm.h"
#include "ui/PathText.h"
#include "ui/WindowHost.h"

namespace tspot::ui {

void TMainForm::SetUpKeep() {
  connect(KeepFolders, &QComboBox::editTextChanged, this, [this] { KeepChange(); });
  connect(KeepRule, &QComboBox::currentIndexChanged, this, [this] {
    KeepChange();
    // The group on display is pre-selected afresh under the new rule.
    const int row = SelectedGroupRow();
    if (row >= 0 && !actionRunning_ && !closing_) ListGroup(groups_->Caption(row));
  });
  KeepChange();
}

void TMainForm::KeepChange() {
  engine::KeepPolicy keep;
  keep.keepFolders = KeepFoldersFromText(BytesFromText(KeepFolders->currentText()));
  keep.rule = static_cast<engine::KeepRule>(std::clamp(KeepRule->currentIndex(), 0, 4));
  // A folder being typed does not exist yet: the field says so, and only a search or an
  // action started with it is refused (KeepFoldersUsable).
  keepProblem_ = DisplayText(keep.Resolve());
  KeepFolders->setToolTip(keepProblem_.isEmpty() ? QString() : PlainTip(keepProblem_));
  KeepFolders->setStyleSheet(keepProblem_.isEmpty() ? QString()
                                                    : QStringLiteral("QComboBox { color: red; }"));
  result_.Keep = std::move(keep);
  result_.nReclaimable = engine::Reclaimable(result_);
  ShowReclaimable();
}

bool TMainForm::KeepFoldersUsable() {
  KeepChange();
  if (keepProblem_.isEmpty()) return true;
  AskUser(QString::fromUtf8(actions::kErrorCaption),
          keepProblem_ + tr(".\nFiles under it could not be kept: correct the keep folders first."),
          actions::Buttons::Ok);
  return false;
}

void TMainForm::RememberKeepFolders() {
  const std::string text = BytesFromText(KeepFolders->currentText());
  if (text.empty()) return;
  std::vector<std::string> items;
  for (int i = 0; i < KeepFolders->count(); ++i)
    items.push_back(BytesFromText(KeepFolders->itemText(i)));
  UpdateHistory(items, text);
  const QSignalBlocker quiet(KeepFolders);
  KeepFolders->clear();
  for (const std::string& s : items) KeepFolders->addItem(TextFromBytes(s));
  KeepFolders->setCurrentIndex(0);
}

void TMainForm::ShowReclaimable() {
  // Shown with the summary line, and empty when it is.
  const int groups = search_ ? foundGroups_ : result_.nGroups;
  const int64_t bytes = search_ ? foundReclaimable_ : result_.nReclaimable;
  if (InfoEdit->text().isEmpty() || groups == 0) {
    Reclaim->clear();
    Reclaim->setToolTip(QString());
    return;
  }
  Reclaim->setText(tr("Reclaimable: %1").arg(DisplayText(engine::ShortSize(bytes))));
  Reclaim->setCursorPosition(0);
  Reclaim->setToolTip(DisplayText(engine::ReclaimableText(bytes)));
}

}  // namespace tspot::ui
