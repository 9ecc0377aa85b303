/*
 * Builds the context menu for a set of files and carries out the chosen command through GIO, Qt or
 * the platform's trash. ShowFileContextMenu filters the paths, turns the entries of
 * ContextMenuEntries into actions and passes the chosen one to RunMenuEntry, which filters again
 * because files can vanish while the menu is open. Entries are plain data that name an application
 * by its desktop id, so no GIO object is held between building the menu and running a command.
 * Commands on several files carry on past a failure and report it in the result.
 */
#include "preview/FileContextMenu.h"

// GLib names a struct member "signals", which Qt defines as a keyword macro; this file uses
// only Q_SIGNALS-free Qt classes, so the macro is dropped before GIO's headers.
#undef signals
#include <gio/gio.h>
#include <sys/stat.h>

#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QUrl>
#include <map>
#include <memory>

#include "platform/FileSystem.h"
#include "platform/Trash.h"
#include "preview/InfoText.h"
#include "preview/Thumbnailer.h"

#ifdef TSPOT_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#endif

namespace tspot::preview {

namespace {

struct GObjectDeleter {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
// Owns one reference to a GObject; give it only references the caller must release, as the GIO
// calls below that return a new object do.
template <class T>
using GPtr = std::unique_ptr<T, GObjectDeleter>;

// The content type GIO gives the file (links followed); empty when it cannot be read.
std::string ContentType(const std::string& path) {
  GPtr<GFile> file(g_file_new_for_path(path.c_str()));
  GPtr<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                         G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
  if (!info) return {};
  // The string belongs to info, so it is copied into the result before info is released.
  const char* type = g_file_info_get_content_type(info.get());
  return type ? type : "";
}

struct App {
  std::string id;
  QString name;
};

// Null when the type is empty or no default application is set for it; callers must test the
// result.
GPtr<GAppInfo> DefaultApp(const std::string& type) {
  if (type.empty()) return nullptr;
  return GPtr<GAppInfo>(g_app_info_get_default_for_type(type.c_str(), FALSE));
}

// The applications that show in menus for a type, in GIO's order, the default first (also
// when the user chose it without it being listed for the type).
std::vector<App> AppsForType(const std::string& type) {
  std::vector<App> out;
  if (type.empty()) return out;
  auto add = [&](GAppInfo* app) {
    const char* id = g_app_info_get_id(app);
    // An application without an id is left out, since the id is what RunMenuEntry later finds it
    // by.
    if (!id || !g_app_info_should_show(app)) return;
    // The default is added first and usually comes again in the full list; comparing ids keeps it
    // from showing twice.
    for (const auto& a : out)
      if (a.id == id) return;
    out.push_back({id, QString::fromUtf8(g_app_info_get_name(app))});
  };
  if (GPtr<GAppInfo> def = DefaultApp(type)) add(def.get());
  GList* list = g_app_info_get_all_for_type(type.c_str());
  for (GList* l = list; l; l = l->next) add(static_cast<GAppInfo*>(l->data));
  // Frees the list and the reference it holds on each application; add has copied the id and name
  // by then.
  g_list_free_full(list, g_object_unref);
  return out;
}

// The application with desktop id `id`, looked up among all installed ones.
GPtr<GAppInfo> AppById(const std::string& id) {
  GPtr<GAppInfo> found;
  GList* list = g_app_info_get_all();
  for (GList* l = list; l && !found; l = l->next) {
    auto* app = static_cast<GAppInfo*>(l->data);
    const char* aid = g_app_info_get_id(app);
    // The extra reference keeps the match alive when the list's own references are dropped below.
    if (aid && id == aid) found.reset(G_APP_INFO(g_object_ref(app)));
  }
  g_list_free_full(list, g_object_unref);
  return found;
}

// Starts `app` for the files, with GIO's own launcher (an argument vector, no shell).
bool Launch(GAppInfo* app, const std::vector<std::string>& paths) {
  GList* files = nullptr;
  for (const auto& p : paths) files = g_list_append(files, g_file_new_for_path(p.c_str()));
  GPtr<GAppLaunchContext> ctx(g_app_launch_context_new());
  GError* error = nullptr;
  const bool ok = g_app_info_launch(app, files, ctx.get(), &error);
  // The error's text is dropped; callers learn of a failure from the result alone.
  if (error) g_error_free(error);
  g_list_free_full(files, g_object_unref);
  return ok;
}

QUrl UrlOf(const std::string& path) {
  // The URI is parsed as already encoded, so its percent escapes are not escaped a second time.
  return QUrl::fromEncoded(FileUri(path).toLatin1());
}

std::string FolderOf(const std::string& path) {
  std::string dir(platform::DirPart(path));
  // The size test keeps "/" itself whole, while "/home/user/" becomes "/home/user".
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir.empty() ? std::string("/") : dir;
}

#ifdef TSPOT_HAVE_QTDBUS
// Asks the desktop's file manager to show the files selected in their folders.
bool ShowItemsOverDBus(const std::vector<std::string>& paths) {
  static const QString kService = QStringLiteral("org.freedesktop.FileManager1");
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return false;
  // A file manager that is not running still counts when the bus can start it on demand.
  const bool available = bus.interface()->isServiceRegistered(kService).value() ||
                         bus.interface()->activatableServiceNames().value().contains(kService);
  if (!available) return false;
  QStringList uris;
  for (const auto& p : paths) uris << FileUri(p);
  QDBusMessage msg =
      QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/FileManager1"),
                                     kService, QStringLiteral("ShowItems"));
  msg << uris << QString();
  // send queues the message without waiting for a reply, so true does not mean that the file
  // manager has shown anything.
  return bus.send(msg);
}
#endif

bool OpenFolders(const std::vector<std::string>& paths) {
#ifdef TSPOT_HAVE_QTDBUS
  // When the message is sent, the folders are not opened a second time below.
  if (ShowItemsOverDBus(paths)) return true;
#endif
  bool ok = true;
  std::vector<std::string> folders;
  for (const auto& p : paths) {
    std::string f = FolderOf(p);
    // Ten files from one folder open that folder once; folders keep the order in which they first
    // appear.
    if (std::find(folders.begin(), folders.end(), f) == folders.end()) folders.push_back(f);
  }
  // openUrl stands before "&& ok" so that a folder is still opened after an earlier one failed.
  for (const auto& f : folders) ok = QDesktopServices::openUrl(UrlOf(f)) && ok;
  return ok;
}

bool CopyPaths(const std::vector<std::string>& paths) {
  auto* data = new QMimeData;
  QStringList lines;
  QList<QUrl> urls;
  for (const auto& p : paths) {
    // The name itself, not its escaped display: pasted, it must name the file.
    lines << QString::fromUtf8(p.data(), static_cast<qsizetype>(p.size()));
    urls << UrlOf(p);
  }
  // The URLs carry the exact bytes of every name; the text is for pasting into text fields.
  data->setUrls(urls);
  data->setText(lines.join(u'\n'));
  // The clipboard takes ownership of data, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
  return true;
}

}  // namespace

int AcceptPath(int index, const std::string& first, const std::string& path, int flags) {
  // kOnlyDirs alone would otherwise turn away folders at the kAcceptDirs test and files at the
  // next one, leaving nothing.
  if (flags & kOnlyDirs) flags |= kAcceptDirs;
  auto st = platform::LStat(path);
  if (!st) return 0;
  const bool dir = S_ISDIR(st->st_mode);
  if (dir && !(flags & kAcceptDirs)) return 0;
  if (!dir && (flags & kOnlyDirs)) return 0;
  // The first accepted path has nothing to agree with, so its folder is not compared.
  if (index == 0 || (flags & kAnyFolder)) return 1;
  return platform::DirPart(first) == platform::DirPart(path) ? 1 : 0;
}

std::vector<std::string> AcceptedPaths(const std::vector<std::string>& paths, int flags) {
  std::vector<std::string> out;
  for (const auto& p : paths) {
    if (p.empty()) continue;
    // The index is the number accepted so far, not the position in paths, so skipped paths do not
    // count.
    if (AcceptPath(static_cast<int>(out.size()), paths.front(), p, flags)) out.push_back(p);
  }
  return out;
}

std::vector<MenuEntry> ContextMenuEntries(const std::vector<std::string>& accepted) {
  std::vector<MenuEntry> out;
  if (accepted.empty()) return out;
  bool everyDefault = true;
  std::vector<App> common;
  bool firstType = true;
  for (const auto& p : accepted) {
    const std::string type = ContentType(p);
    // One file without a default application is enough to disable "Open" for the whole selection.
    if (!DefaultApp(type)) everyDefault = false;
    std::vector<App> apps = AppsForType(type);
    if (firstType) {
      common = std::move(apps);
      firstType = false;
    } else {
      // Keeps the applications that each file's type shares, in the first file's order: A, B, C
      // followed by C, A leaves A, C. A file whose type cannot be read has no applications and
      // empties the list.
      std::erase_if(common, [&](const App& a) {
        return std::none_of(apps.begin(), apps.end(), [&](const App& b) { return b.id == a.id; });
      });
    }
  }
  out.push_back({MenuEntry::kOpen, QStringLiteral("&Open"), {}, everyDefault});
  for (const auto& a : common)
    out.push_back({MenuEntry::kOpenWith, QStringLiteral("Open with ") + a.name, a.id, true});
  out.push_back({MenuEntry::kOpenFolder, QStringLiteral("Open containing &folder"), {}, true});
  out.push_back({MenuEntry::kCopyPaths,
                 accepted.size() > 1 ? QStringLiteral("&Copy paths") : QStringLiteral("&Copy path"),
                 {},
                 true});
  out.push_back({MenuEntry::kTrash, QStringLiteral("Move to &trash"), {}, true});
  return out;
}

bool RunMenuEntry(const MenuEntry& entry, const std::vector<std::string>& paths) {
  // The caller's folder and type limits were applied when the menu was built, so these flags
  // accept files and folders from anywhere and only paths that are gone drop out.
  const std::vector<std::string> now = AcceptedPaths(paths, kAnyFolder | kAcceptDirs);
  if (now.empty() || !entry.enabled) return false;
  switch (entry.command) {
    case MenuEntry::kOpen: {
      // Each file with its own default application; files sharing one go together.
      std::vector<std::pair<GPtr<GAppInfo>, std::vector<std::string>>> groups;
      bool ok = true;
      for (const auto& p : now) {
        GPtr<GAppInfo> app = DefaultApp(ContentType(p));
        // A file can lose its default after the menu was built; the others still open, but the
        // result is false.
        if (!app) {
          ok = false;
          continue;
        }
        // Two text files and a picture with different defaults make two launches, the first with
        // both text files.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) {
          return g_app_info_equal(g.first.get(), app.get());
        });
        if (it == groups.end())
          groups.emplace_back(std::move(app), std::vector<std::string>{p});
        else
          it->second.push_back(p);
      }
      for (auto& [app, files] : groups) ok = Launch(app.get(), files) && ok;
      return ok;
    }
    case MenuEntry::kOpenWith: {
      // Looked up afresh by id; when the application has been removed meanwhile, the result is
      // null and the command fails.
      GPtr<GAppInfo> app = AppById(entry.appId);
      return app && Launch(app.get(), now);
    }
    case MenuEntry::kOpenFolder:
      return OpenFolders(now);
    case MenuEntry::kCopyPaths:
      return CopyPaths(now);
    case MenuEntry::kTrash: {
      bool ok = true;
      // MoveToTrash stands before "&& ok", so a file that fails does not keep the later ones from
      // being tried.
      for (const auto& p : now) ok = platform::MoveToTrash(p) == 0 && ok;
      return ok;
    }
  }
  return false;
}

bool ShowFileContextMenu(const std::vector<std::string>& paths, QWidget* owner, const QPoint* pos,
                         int flags) {
  const std::vector<std::string> accepted = AcceptedPaths(paths, flags);
  if (accepted.empty()) return false;
  const std::vector<MenuEntry> entries = ContextMenuEntries(accepted);
  QMenu menu(owner);
  QMenu* openWith = nullptr;
  // Ties each action to its entry's position. The "Open with" submenu's own action is not in the
  // map, as it carries no command.
  std::map<QAction*, size_t> index;
  for (size_t i = 0; i < entries.size(); ++i) {
    const MenuEntry& e = entries[i];
    QAction* a = nullptr;
    if (e.command == MenuEntry::kOpenWith) {
      // Made at the first application entry, so the submenu is missing when the files share no
      // application.
      if (!openWith) openWith = menu.addMenu(QStringLiteral("Open &with"));
      // sizeof counts the closing null, so 11 - 1 = 10 characters are cut and "Open with Editor"
      // shows as "Editor". The prefix must stay the same as in ContextMenuEntries.
      a = openWith->addAction(e.text.mid(int(sizeof("Open with ") - 1)));
    } else {
      if (e.command == MenuEntry::kOpenFolder || e.command == MenuEntry::kTrash)
        menu.addSeparator();
      a = menu.addAction(e.text);
    }
    a->setEnabled(e.enabled);
    if (e.command == MenuEntry::kOpen) menu.setDefaultAction(a);
    index[a] = i;
  }
  // Blocks until the menu closes and gives null when it was dismissed, which the lookup below
  // treats like an unknown action.
  QAction* chosen = menu.exec(pos ? *pos : QCursor::pos());
  auto it = chosen ? index.find(chosen) : index.end();
  if (it == index.end()) return false;
  return RunMenuEntry(entries[it->second], accepted);
}

}  // namespace tspot::preview
