#pragma once
// Small helpers of the preview tests: waiting on the event loop, open descriptors, pictures.

#include <dirent.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QImage>
#include <QThread>
#include <functional>
#include <string>

namespace tspot::test {

// Runs the event loop until `done` holds or `ms` milliseconds passed; true when it held.
inline bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
  for (int waited = 0; waited < ms; waited += 5) {
    QCoreApplication::processEvents();
    if (done()) return true;
    QThread::msleep(5);
  }
  QCoreApplication::processEvents();
  return done();
}

// True when some descriptor of this process refers to `path` (or to it after deletion).
inline bool HeldOpen(const std::string& path) {
  DIR* d = ::opendir("/proc/self/fd");
  if (!d) return false;
  bool held = false;
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::string link = std::string("/proc/self/fd/") + e->d_name;
    char buf[8192];
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
    if (n <= 0) continue;
    const std::string target(buf, static_cast<size_t>(n));
    if (target == path || target == path + " (deleted)") held = true;
  }
  ::closedir(d);
  return held;
}

// Writes a PNG picture of w by h pixels to `path`.
inline bool WritePng(const std::string& path, int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::red);
  return img.save(QString::fromStdString(path), "PNG");
}

}  // namespace tspot::test
