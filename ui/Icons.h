#pragma once
// The action image list: the pictures of the actions and buttons, and the row images of the
// equal-files list by kind (0 plain file, 1 shortcut, 2 symbolic link, 3 hard-linked name).
// Each picture is the desktop theme's icon when the theme has one, else the program's own.
// Disabled buttons show Qt's disabled rendering of the same picture.

#include <QIcon>

namespace tspot::ui {

// Images by index: 0-3 row kinds, 4 directory, 5 search, 6 cancel, 7 help, 8 about,
// 9 copy all, 10 copy, 11 next, 12 previous, 13 folder, 14 delete, 15 remove group,
// 16 find all, 17 refresh, 18 clear, 19 context menu, 20-23 batch delete, shortcut,
// symbolic link, hard link. An unknown index gives a null icon.
QIcon ActionImage(int index);

// The window's own icon.
QIcon ApplicationIcon();

}  // namespace tspot::ui
