#include "preview/InfoPanel.h"

#include <QAction>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <atomic>
#include <mutex>
#include <unordered_set>

#include "engine/Scanner.h"
#include "platform/FileSystem.h"
#include "platform/HardLinkNames.h"
#include "platform/Mounts.h"
#include "preview/KeyboardMenu.h"

namespace tspot::preview {

// What the worker threads share with the panel: the panel itself, cleared under the lock when
// the panel goes, so a worker never posts to a destroyed object.
struct InfoPanel::Shared {
  std::mutex m;
  InfoPanel* panel = nullptr;
};

namespace {

// The text listed for a name: its final path when it resolves, else the name as found.
std::string ShownName(const std::string& name) {
  std::string real = engine::ResolveSymlinkTarget(name);
  return real.empty() ? name : real;
}

}  // namespace

std::vector<std::string> KnownNames(const engine::FileRecord& f,
                                    const engine::Catalogue* catalogue) {
  std::vector<std::string> out;
  const std::string& target = f.Target().empty() ? f.Path() : f.Target();
  auto st = platform::LStat(target);
  if (!st || !S_ISREG(st->st_mode)) return out;
  const platform::FileId id = platform::IdOf(*st);
  auto isName = [&](const std::string& p) {
    auto s = platform::LStat(p);
    return s && S_ISREG(s->st_mode) && platform::IdOf(*s) == id;
  };
  if (isName(f.Path())) out.push_back(f.Path());
  if (catalogue) {
    for (const auto& e : *catalogue) {
      if (e.Kind() != engine::kHardLink && e.Kind() != engine::kPlain) continue;
      if (e.Id != id || e.Path() == f.Path()) continue;
      if (isName(e.Path())) out.push_back(e.Path());
    }
  }
  if (out.empty()) out.push_back(target);
  return out;
}

InfoPanel::InfoPanel(QTextEdit* info, QObject* parent)
    : QObject(parent), info_(info), shared_(std::make_shared<Shared>()) {
  shared_->panel = this;
  // Whoever else changes the text (the window clears it on a reset or before an action)
  // ends the walk: its names would belong to a panel that is no longer there.
  if (info_)
    connect(info_, &QTextEdit::textChanged, this, [this] {
      if (!writing_ && walking_) Abandon();
    });
}

InfoPanel::~InfoPanel() {
  {
    std::lock_guard<std::mutex> lock(shared_->m);
    shared_->panel = nullptr;
  }
  for (auto& w : walks_) w.thread.request_stop();
  walks_.clear();  // joins: each walk stops at its next directory entry
}

void InfoPanel::Abandon() {
  ++generation_;
  walking_ = false;
  for (auto& w : walks_) w.thread.request_stop();
  // Threads that have ended are joined now; the others end on their own and are joined later.
  std::erase_if(walks_, [](const Walk& w) { return w.done->load(); });
}

void InfoPanel::Clear() {
  Abandon();
  if (info_) info_->clear();
  lines_ = 0;
}

void InfoPanel::AppendLine(const InfoLine& line) {
  if (!info_) return;
  writing_ = true;
  QTextCursor c(info_->document());
  c.movePosition(QTextCursor::End);
  if (lines_++ > 0) c.insertBlock();
  QTextCharFormat f;
  f.setFontWeight(line.bold ? QFont::Bold : QFont::Normal);
  c.setBlockCharFormat(f);
  c.insertText(line.text, f);
  writing_ = false;
}

void InfoPanel::Show(const engine::FileRecord& f, const engine::Catalogue* catalogue) {
  Clear();
  if (!info_) return;
  for (const InfoLine& line : InfoLines(f, fmt_)) AppendLine(line);
  if (f.Kind() != engine::kHardLink) return;

  const std::string& target = f.Target().empty() ? f.Path() : f.Target();
  auto st = platform::LStat(target);
  if (!st || !S_ISREG(st->st_mode)) return;  // the names cannot be looked for
  std::unordered_set<std::string> shown;
  for (const std::string& name : KnownNames(f, catalogue)) {
    std::string text = ShownName(name);
    if (shown.insert(text).second) AppendLine({PathText(text), false});
  }
  const auto nlink = static_cast<size_t>(st->st_nlink);
  if (shown.size() >= nlink) {
    emit NamesComplete();
    return;
  }

  walking_ = true;
  const quint64 generation = generation_;
  const platform::FileId id = platform::IdOf(*st);
  const std::string mount = platform::MountPointOf(target);
  auto shared = shared_;
  // The walk owns copies of everything it needs; it reports through the shared state.
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The walk owns copies of everything it needs; it reports through the shared state.
  std::jthread thread([shared, done, generation, id, mount, nlink,
                       names = std::move(shown)](std::stop_token stop) mutable {
    auto postName = [&](const QString& name) {
      std::lock_guard<std::mutex> lock(shared->m);
      if (InfoPanel* p = shared->panel)
        QMetaObject::invokeMethod(
            p, [p, generation, name] { p->OnNameFound(generation, name); }, Qt::QueuedConnection);
    };
    platform::HardLinkWalk walk;
    walk.id = id;
    walk.stopRequested = [&stop] { return stop.stop_requested(); };
    walk.found = [&](const std::string& name) {
      std::string text = ShownName(name);
      if (names.insert(text).second) postName(PathText(text));
      return names.size() < nlink;
    };
    platform::FindHardLinkNames(mount, walk);
    done->store(true);
    std::lock_guard<std::mutex> lock(shared->m);
    if (InfoPanel* p = shared->panel)
      QMetaObject::invokeMethod(
          p, [p, generation] { p->OnWalkEnded(generation); }, Qt::QueuedConnection);
  });
  walks_.push_back(Walk{std::move(done), std::move(thread)});
}

void InfoPanel::OnNameFound(quint64 generation, const QString& name) {
  if (generation != generation_) return;
  AppendLine({name, false});
}

void InfoPanel::OnWalkEnded(quint64 generation) {
  std::erase_if(walks_, [](const Walk& w) { return w.done->load(); });
  if (generation != generation_) return;
  walking_ = false;
  emit NamesComplete();
}

void InstallEditMenu(QTextEdit* edit) {
  if (!edit) return;
  auto* menu = new QMenu(edit);
  QAction* selAll = menu->addAction(QObject::tr("Select all"));
  QAction* copy = menu->addAction(QObject::tr("Copy selection"));
  copy->setShortcut(QKeySequence::Copy);
  copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  copy->setStatusTip(QObject::tr("Copy selected text to the clipboard"));
  edit->addAction(copy);
  QObject::connect(selAll, &QAction::triggered, edit, [edit] { edit->selectAll(); });
  QObject::connect(copy, &QAction::triggered, edit, [edit] { edit->copy(); });
  QObject::connect(menu, &QMenu::aboutToShow, edit, [edit, selAll, copy] {
    copy->setEnabled(edit->textCursor().hasSelection());
    selAll->setEnabled(!edit->document()->isEmpty());
  });
  edit->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(
      edit, &QWidget::customContextMenuRequested, menu,
      [edit, menu](const QPoint& pos) { menu->popup(edit->viewport()->mapToGlobal(pos)); });
  PlaceKeyboardMenus(edit);
}

}  // namespace tspot::preview
