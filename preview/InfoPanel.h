#pragma once
// Fills the "File information" panel (a read-only QTextEdit) for the first selected file of
// the equal-files list. For a file with several hard-linked names, the names the catalogue
// knows are listed at once; the others are found by walking the file's own file system on a
// worker thread and appended as they turn up. A new selection (Show or Clear) abandons the
// walk, and so does any change of the text that the panel did not make itself (the window
// clearing it), so the window never waits for a large volume.

#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/FileRecord.h"
#include "engine/SearchResult.h"
#include "preview/InfoText.h"

class QTextEdit;

namespace tspot::preview {

// Names of the file `f` stands for that the catalogue already holds: entries that are the
// file itself (plain or hard-linked, same identity), confirmed by lstat now, in catalogue
// order, the file's own path first.
std::vector<std::string> KnownNames(const engine::FileRecord& f,
                                    const engine::Catalogue* catalogue);

class InfoPanel : public QObject {
  Q_OBJECT

 public:
  explicit InfoPanel(QTextEdit* info, QObject* parent = nullptr);
  // Abandons a running walk and waits for its thread (it stops at its next directory entry).
  ~InfoPanel() override;

  // Rebuilds the panel for `f` (the row's caption is its path). `catalogue` (may be null) is
  // where already known names of a hard-linked file are looked up.
  void Show(const engine::FileRecord& f, const engine::Catalogue* catalogue);
  // Empties the panel and abandons a running walk.
  void Clear();

  void SetFormat(InfoFormat fmt) { fmt_ = std::move(fmt); }
  // True while a walk for the names of the file shown runs.
  bool Walking() const { return walking_; }

 signals:
  // The names of the file shown are complete: the walk found every name or ended.
  void NamesComplete();

 private:
  struct Shared;
  void Abandon();
  void AppendLine(const InfoLine& line);
  void OnNameFound(quint64 generation, const QString& name);
  void OnWalkEnded(quint64 generation);

  QPointer<QTextEdit> info_;
  InfoFormat fmt_;
  quint64 generation_ = 0;
  bool walking_ = false;
  int lines_ = 0;         // lines written since the last rebuild
  bool writing_ = false;  // the panel is writing its own text
  std::shared_ptr<Shared> shared_;
  struct Walk {
    std::shared_ptr<std::atomic<bool>> done;
    std::jthread thread;
  };
  std::vector<Walk> walks_;
};

// Adds the panel's popup menu to `edit`: "Select all" (enabled when it holds text) and
// "Copy selection" (Ctrl+C, enabled when text is selected).
void InstallEditMenu(QTextEdit* edit);

}  // namespace tspot::preview
