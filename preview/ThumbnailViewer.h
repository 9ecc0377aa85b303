#pragma once
// A viewer that runs one of the desktop's thumbnailers for the file and shows the picture it
// writes. The program runs with an argument vector (never a shell), in a process group of its
// own, writing into a private temporary folder that is removed afterwards; it runs while the
// window goes on, and is killed (with anything it started) when it takes longer than the time
// limit or when the preview moves on.

#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <memory>

#include "preview/Thumbnailer.h"
#include "preview/Viewer.h"

class QProcess;
class QTimer;

namespace tspot::preview {

class PictureView;

class ThumbnailViewer : public QObject, public Viewer {
  Q_OBJECT

 public:
  static constexpr int kDefaultTimeLimitMs = 5000;

  explicit ThumbnailViewer(Thumbnailer thumbnailer, int timeLimitMs = kDefaultTimeLimitMs);
  ~ThumbnailViewer() override;

  bool Load(const ViewRequest& request) override;
  QWidget* Widget() override;
  void Unload() override;

  // For tests: the running helper's process id (0 when none), and whether a picture is shown.
  qint64 ProcessId() const;
  bool Ready() const { return ready_; }
  // The private folder of the running helper (empty when none).
  QString WorkFolder() const;

 signals:
  // The helper ended: with a picture shown (true) or without (false).
  void Finished(bool ok);

 private:
  void OnFinished(bool normalExit, int code);
  void Fail();
  void StopProcess();

  Thumbnailer th_;
  int timeLimitMs_;
  std::function<void()> failed_;
  std::unique_ptr<QTemporaryDir> work_;
  QString output_;
  QProcess* process_ = nullptr;
  QTimer* timer_ = nullptr;
  QPointer<PictureView> view_;
  bool ready_ = false;
};

}  // namespace tspot::preview
