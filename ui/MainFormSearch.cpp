// Searching from the window: the search and cancel actions, the catalogue reset, the start
// from the command line, and the progress fields the engine writes.
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QStringList>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "engine/SearchDriver.h"
#include "ui/DirectoryText.h"
#include "ui/EqualFilesModel.h"
#include "ui/GroupListModel.h"
#include "ui/MainForm.h"
#include "ui/PathText.h"
#include "ui/WindowHost.h"

namespace tspot::ui {

namespace {

// The paths the search could not read, one a line with the reason, for the summary's tip;
// empty when there are none. Long lists are cut: the tip must fit on the screen.
QString UnreadableTip(const std::vector<engine::TEngine::PathProblem>& problems) {
  constexpr size_t kShown = 30;
  QStringList lines;
  for (size_t k = 0; k < problems.size() && k < kShown; ++k)
    lines << DisplayText(problems[k].path) + ": " + DisplayText(problems[k].text);
  if (problems.size() > kShown) lines << QString("... and %1 more").arg(problems.size() - kShown);
  if (lines.isEmpty()) return QString();
  lines.prepend("Not read:");
  // Names from the disk: shown as plain text, whatever markup they hold.
  return PlainTip(lines.join('\n'));
}

}  // namespace

void TMainForm::RunEngine(const std::function<void()>& call) {
  ++engineDepth_;
  call();
  if (--engineDepth_ > 0) return;
  FlushDisplay();
  if (resetPending_ && !closing_) {
    resetPending_ = false;
    DirectoryChange();
  }
  if (searchPending_ && !closing_) {
    searchPending_ = false;
    SearchActionExecute();
  }
}

void TMainForm::SearchActionExecute() {
  if (closing_) return;
  if (engineDepth_ > 0) {
    // A group listing is running: it stops first, then the search starts.
    eng_.bCancel = true;
    searchPending_ = true;
    return;
  }
  if (!KeepFoldersUsable()) return;
  RememberKeepFolders();
  // A list of proposals left open would stand over the results.
  if (QCompleter* c = Directory->lineEdit()->completer(); c && c->popup()) c->popup()->hide();
  RunEngine([this] {
    // The directory box's text is recorded in its history as typed (roots separated by ";");
    // the engine gets the folders it names (WindowHost::Roots). An empty text does nothing at
    // all: no history, no reset.
    const std::string text = DirectoryHistoryText(host_->DirectoryText());
    if (text.empty()) return;
    std::vector<std::string> history = host_->DirectoryHistory();
    engine::UpdateHistory(history, text);
    host_->SetDirectoryHistory(history);
    engine::SearchActionExecute(eng_, *host_);
  });
}

void TMainForm::CancelAction1Execute() {
  engine::CancelAction1Execute(eng_);
}

void TMainForm::DirectoryChange() {
  if (engineDepth_ > 0) {
    eng_.bCancel = true;
    resetPending_ = true;
    return;
  }
  engine::DirectoryChange(eng_, *host_);
  FlushDisplay();
}

void TMainForm::StartWithRoots(std::vector<std::string> roots) {
  roots_ = std::move(roots);
  QTimer::singleShot(0, this, [this] { OnIdle(); });
}

void TMainForm::OnIdle() {
  // Once per run; the flag is set first, so an idle moment inside the search does nothing.
  if (idleDone_) return;
  idleDone_ = true;
  if (roots_.empty()) return;
  std::string text = roots_.front();
  for (size_t i = 1; i < roots_.size(); ++i) text += ";" + roots_[i];
  SetDirectoryTextQuietly(TextFromBytes(text));
  SetMaskTextQuietly(QString());
  SearchActionExecute();
}

void TMainForm::SetDirectoryTextQuietly(const QString& text) {
  const bool was = programWrite_;
  programWrite_ = true;
  Directory->setEditText(text);
  programWrite_ = was;
}

void TMainForm::SetMaskTextQuietly(const QString& text) {
  MaskEdit->setEditText(text);
}

void TMainForm::CurrentChange() {
  // Reads the Current field (also when Mb changed): its number, 0 when empty or no number.
  const std::string& text = currentText_;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  eng_.nCurrent = (text.empty() || *end != 0) ? 0 : static_cast<int>(v);
}

void TMainForm::ShowProgress(const engine::SearchProgress& progress) {
  using Phase = engine::SearchProgress::Phase;
  const QString text = DisplayText(engine::ProgressText(progress));
  ProgressText->setText(text);
  ProgressText->setVisible(!text.isEmpty());
  if (progress.phase == Phase::kComparing && progress.bytesTotal > 0) {
    // Per mille: the byte counts do not fit the bar's int range.
    ProgressBar->setRange(0, 1000);
    ProgressBar->setValue(static_cast<int>(progress.bytesDone * 1000 / progress.bytesTotal));
  } else {
    // Scanning and sorting: how much is ahead is not known.
    ProgressBar->setRange(0, 0);
  }
  ProgressBar->setVisible(progress.phase != Phase::kIdle);
}

void TMainForm::FlushDisplay() {
  groups_->Flush();
  equal_->Flush();
  if (statusDirty_) {
    statusDirty_ = false;
    if (pendingStatus_.isEmpty())
      statusBar()->clearMessage();
    else
      statusBar()->showMessage(pendingStatus_);
  }
  if (totalDirty_) {
    totalDirty_ = false;
    Total->setText(pendingTotal_);
  }
  if (currentDirty_) {
    currentDirty_ = false;
    Current->setText(pendingCurrent_);
  }
  if (infoDirty_) {
    infoDirty_ = false;
    InfoEdit->setText(pendingInfo_);
    InfoEdit->setCursorPosition(0);  // the start of the line is what tells it
    // The tip holds the whole line, which a narrow window cuts, and the paths not read.
    const QString unreadable = UnreadableTip(eng_.Unreadable);
    InfoEdit->setToolTip(unreadable.isEmpty() ? PlainTip(pendingInfo_) : unreadable);
    ShowReclaimable();
  }
  if (progressDirty_) {
    progressDirty_ = false;
    ShowProgress(pendingProgress_);
  }
}

}  // namespace tspot::ui
