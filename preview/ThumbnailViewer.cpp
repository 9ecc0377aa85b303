/*
 * Starts an external thumbnailer for one file and shows the picture it writes. Load prepares a
 * temporary folder and a PictureView, then starts the process and a timer and returns; the outcome
 * arrives later through the event loop, in OnFinished when the process ends or in Fail after a
 * failed start or a timeout. Both outcomes let go of the process and the folder. Unload clears the
 * same state without reporting anything, and Load runs it first, so one object can serve one file
 * after another.
 */
#include "preview/ThumbnailViewer.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTimer>

#include "platform/FileSystem.h"
#include "preview/PictureView.h"

namespace tspot::preview {

namespace {

bool IsUtf8(const std::string& s) {
  // Bytes that are not UTF-8 decode to U+FFFD, which encodes back as EF BF BD, so the round trip
  // changes them: a lone E9 comes back as three bytes.
  const QByteArray b = QByteArray::fromStdString(s);
  return QString::fromUtf8(b).toUtf8() == b;
}

// The size asked of the thumbnailer: the pane's larger side, within what thumbnailers handle.
int ThumbnailSize(const QRect& pane) {
  const int side = std::max(pane.width(), pane.height());
  // A 300 x 900 pane asks for 900, a 60 x 90 pane for 128.
  return std::clamp(side, 128, 1024);
}

}  // namespace

ThumbnailViewer::ThumbnailViewer(Thumbnailer thumbnailer, int timeLimitMs)
    : th_(std::move(thumbnailer)), timeLimitMs_(timeLimitMs) {}

ThumbnailViewer::~ThumbnailViewer() {
  Unload();
}

bool ThumbnailViewer::Load(const ViewRequest& request) {
  Unload();
  if (th_.exec.isEmpty()) return false;
  work_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tspot-thumb-XXXXXX"));
  if (!work_->isValid()) {
    work_.reset();
    return false;
  }
  ThumbnailArgs args;
  args.uri = FileUri(request.path);
  args.output = work_->filePath(QStringLiteral("thumbnail.png"));
  args.size = ThumbnailSize(request.rect);
  if (IsUtf8(request.path)) {
    args.input = QString::fromStdString(request.path);
  } else {
    // An argument is passed as UTF-8, which cannot carry these bytes: hand the thumbnailer a
    // link in the private folder instead, with the file's extension when it can be kept.
    std::string ext(platform::Extension(request.path));
    // An extension with such bytes would make the link's own name impossible to pass as an
    // argument.
    if (!IsUtf8(ext)) ext.clear();
    const std::string link = work_->path().toStdString() + "/input" + ext;
    if (::symlink(request.path.c_str(), link.c_str()) != 0) {
      work_.reset();
      return false;
    }
    args.input = QString::fromStdString(link);
  }
  const QStringList argv = ExpandExec(th_.exec, args);
  if (argv.isEmpty() || argv.front().isEmpty()) {
    work_.reset();
    return false;
  }
  output_ = args.output;
  failed_ = request.failed;

  view_ = new PictureView(request.parent);

  process_ = new QProcess(this);
  process_->setProgram(argv.front());
  process_->setArguments(argv.mid(1));
  process_->setWorkingDirectory(work_->path());
  process_->setStandardInputFile(QProcess::nullDevice());
  process_->setStandardOutputFile(QProcess::nullDevice());
  process_->setStandardErrorFile(QProcess::nullDevice());
  // A group of its own, so that killing it also ends the helpers it started.
  process_->setChildProcessModifier([] { ::setpgid(0, 0); });
  connect(process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
    OnFinished(status == QProcess::NormalExit, code);
  });
  // A program that never started emits no finished signal, so this case needs its own path; a
  // crash still arrives through finished.
  connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) Fail();
  });
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, [this] {
    StopProcess();
    Fail();
  });
  timer_->start(timeLimitMs_);
  process_->start();
  return true;
}

QWidget* ThumbnailViewer::Widget() {
  return view_.data();
}

void ThumbnailViewer::OnFinished(bool normalExit, int code) {
  if (timer_) timer_->stop();
  QImage image;
  if (normalExit && code == 0) {
    // The output lies in the temporary folder, so it must be read before work_ is reset.
    QImageReader reader(output_);
    reader.setAutoTransform(true);
    image = reader.read();
  }
  if (process_) {
    process_->disconnect(this);
    process_->deleteLater();
    process_ = nullptr;
  }
  work_.reset();  // the picture is in memory; the private folder goes
  if (image.isNull() || !view_) {
    Fail();
    return;
  }
  view_->SetImage(std::move(image));
  ready_ = true;
  emit Finished(true);
}

void ThumbnailViewer::Fail() {
  if (timer_) timer_->stop();
  StopProcess();
  work_.reset();
  // The callback moves to a local and the member is cleared before anything is emitted, so one
  // load reports failure at most once.
  auto failed = std::move(failed_);
  failed_ = nullptr;
  emit Finished(false);
  if (failed) failed();
}

void ThumbnailViewer::StopProcess() {
  if (!process_) return;
  // Without this, waitForFinished below could deliver finished and re-enter OnFinished.
  process_->disconnect(this);
  if (process_->state() != QProcess::NotRunning) {
    const qint64 pid = process_->processId();
    // A negative id signals the whole group, whose id is the child's pid after setpgid(0, 0). Zero
    // must not get here: it would signal this program's own group.
    if (pid > 0) ::kill(-static_cast<pid_t>(pid), SIGKILL);
    process_->kill();
    process_->waitForFinished(2000);
  }
  // Later: this may run inside one of the process object's own signals.
  process_->deleteLater();
  process_ = nullptr;
}

void ThumbnailViewer::Unload() {
  failed_ = nullptr;
  if (timer_) {
    timer_->stop();
    delete timer_;
    timer_ = nullptr;
  }
  StopProcess();
  work_.reset();
  // The pointer is already null if the parent pane deleted the widget first.
  delete view_.data();
  view_.clear();
  ready_ = false;
}

qint64 ThumbnailViewer::ProcessId() const {
  return process_ && process_->state() != QProcess::NotRunning ? process_->processId() : 0;
}

QString ThumbnailViewer::WorkFolder() const {
  return work_ ? work_->path() : QString();
}

}  // namespace tspot::preview
