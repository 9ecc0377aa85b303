/*
 * Reads the one-line text of a folder box: cutting at ";" gives the raw pieces, and the keep
 * folders are those pieces made absolute one by one.
 */
#include "ui/DirectoryText.h"

#include "platform/FileSystem.h"

namespace tspot::ui {

std::vector<std::string> SplitDirectoryText(const std::string& text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  // `<=` lets an empty last piece through, which adds nothing: "a;;b" gives "a" and "b".
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

std::string DirectoryHistoryText(std::string text) {
  if (text.size() > 1 && text.back() == '/' && text[text.size() - 2] != ';') text.pop_back();
  return text;
}

std::vector<std::string> KeepFoldersFromText(const std::string& text) {
  std::vector<std::string> folders;
  for (const std::string& piece : SplitDirectoryText(text))
    folders.push_back(platform::AbsoluteLexical(piece));
  return folders;
}

}  // namespace tspot::ui
