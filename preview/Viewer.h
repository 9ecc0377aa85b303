#pragma once
// A viewer shows one file inside the preview pane: the program's own text viewer, a desktop
// thumbnailer, or whatever a test puts in the registry.

#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace tspot::preview {

// What a viewer is asked to show.
struct ViewRequest {
  std::string path;  // the file, as the file system's bytes
  QString mimeType;  // its type as the MIME database named it
  QWidget* parent;   // the pane: the viewer's widget becomes its child and fills it
  QRect rect;        // the pane's area, for viewers that care about the size
  // A viewer that answered true from Load but fails later (a thumbnailer that exits with an
  // error, times out or writes no picture) calls this once, from the window's thread, after
  // Load has returned. The preview then tries the next choice.
  std::function<void()> failed;
};

class Viewer {
 public:
  virtual ~Viewer() = default;
  // Starts showing the file. False when it cannot; true when it is shown or being prepared.
  // After Load, no descriptor of this process may stay open on the file.
  virtual bool Load(const ViewRequest& request) = 0;
  // The viewer's widget inside the pane, or null when it draws nothing of its own.
  virtual QWidget* Widget() = 0;
  // The pane changed size.
  virtual void SetRect(const QRect& rect) { (void)rect; }
  // Lets go of everything: a running helper process is ended and its result dropped. Also run
  // by the destructor of every viewer.
  virtual void Unload() = 0;
};

using ViewerFactory = std::function<std::unique_ptr<Viewer>()>;

}  // namespace tspot::preview
