#pragma once
// Helpers shared by the window tests: a window on a settings file of its own, a catalogue
// filled by hand, and settings files written as the program writes them.

#include <QString>
#include <memory>
#include <ostream>
#include <string>

#include "engine/SearchResult.h"
#include "tests/support/TempDir.h"
#include "ui/MainWindow.h"
#include "ui/WindowHost.h"

namespace tspot::test {

// "[Options]\r\nx=1\r\n..." from lines joined with CR LF, behind a UTF-8 byte-order mark.
std::string IniText(std::initializer_list<const char*> lines);

// Appends a catalogue entry for `path` (size from the file when it exists, else `size`).
int AddEntry(engine::SearchResult& eng, const std::string& path, int64_t size = 1,
             int kind = engine::kPlain, const std::string& target = {});

// A window whose settings live in `dir`/tspot.ini (optionally written first), its group list
// in the order the groups were found (what most tests walk through).
std::unique_ptr<ui::MainWindow> MakeForm(const TempDir& dir, const std::string& ini = {});
// The same with the lists in their default orders (the group list by what a group frees).
std::unique_ptr<ui::MainWindow> MakeDefaultForm(const TempDir& dir, const std::string& ini = {});

// Handles the window's events until its search (on its worker) has ended and been shown.
void WaitForSearch(ui::MainWindow& form);
// Handles the window's events until the action under way (a batch runs across turns of the
// event loop) has ended.
void WaitForAction(ui::MainWindow& form);
// Starts a search as the Search action does and waits for it to end.
void RunSearch(ui::MainWindow& form);

}  // namespace tspot::test

// Texts in failure messages, readable (found by argument-dependent lookup for QString).
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
