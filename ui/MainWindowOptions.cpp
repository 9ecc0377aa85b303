// The "Options" drop-down of the search strip: the options that choose what a search looks at
// beyond the mask (hidden files, size bounds, excluded folders, only across folders). They sit
// in a panel under a button, so that the strip keeps its height and the window its smallest
// size.
#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <limits>

#include "ui/MainWindow.h"

namespace tspot::ui {

// Builds the panel inside a menu owned by the window, while the button belongs to parent. The
// change signals are connected last, because ShowOptionsCount reads all five fields and the
// button.
QToolButton* MainWindow::BuildOptionsButton(QWidget* parent, QObject* noTip) {
  auto* menu = new QMenu(this);
  auto* panel = new QWidget(menu);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(8, 6, 8, 6);
  IncludeHiddenCheck = new QCheckBox(tr("Include &hidden files"), panel);
  IncludeHiddenCheck->setStatusTip(
      tr("Search files and folders whose names begin with \".\" too (settings and caches)"));
  AcrossRootsCheck = new QCheckBox(tr("Only &across folders"), panel);
  AcrossRootsCheck->setStatusTip(
      tr("Show only groups whose files lie in at least two of the folders searched"));
  auto sizeEdit = [panel](const QString& hint) {
    auto* e = new QLineEdit(panel);
    e->setPlaceholderText(tr("None"));
    e->setStatusTip(hint);
    // Room for nine digits in the current font plus 16 pixels. This sets the width only; longer
    // text can still be typed.
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 16);
    return e;
  };
  MinSizeEdit = sizeEdit(tr("Leave out smaller files: bytes, or with k, M, G or T (10k, 5M, 2G)"));
  MaxSizeEdit = sizeEdit(tr("Leave out larger files: bytes, or with k, M, G or T (10k, 5M, 2G)"));
  ExcludeEdit = new QLineEdit(panel);
  ExcludeEdit->setPlaceholderText(tr("node_modules; .git; /home/me/tmp"));
  ExcludeEdit->setStatusTip(
      tr("Folders not to search, separated by \";\": a name (wildcards allowed) at any depth, or "
         "a whole path"));
  // QLineEdit stops at 32767 characters by default, which would cut a long list of folders.
  ExcludeEdit->setMaxLength(std::numeric_limits<int>::max());
  ExcludeEdit->setMinimumWidth(ExcludeEdit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 36);
  auto* form = new QFormLayout;
  form->addRow(tr("Min size"), MinSizeEdit);
  form->addRow(tr("Max size"), MaxSizeEdit);
  form->addRow(tr("Exclude"), ExcludeEdit);
  column->addWidget(IncludeHiddenCheck);
  column->addWidget(AcrossRootsCheck);
  column->addLayout(form);
  // A menu takes actions, not plain widgets; the widget action carries the panel into it and takes
  // ownership of it. Ticking a box inside the panel does not close the menu, so several options
  // can be set in one go.
  auto* holder = new QWidgetAction(menu);
  holder->setDefaultWidget(panel);
  menu->addAction(holder);
  // The first field takes the keys when the panel opens.
  connect(menu, &QMenu::aboutToShow, this, [this] { MinSizeEdit->setFocus(); });

  OptionsButton = new QToolButton(parent);
  OptionsButton->setText(tr("&Options"));
  OptionsButton->setStatusTip(
      tr("Hidden files, smallest and largest size, folders to leave out, only across folders"));
  // A press opens the panel at once; the button has no action of its own.
  OptionsButton->setPopupMode(QToolButton::InstantPopup);
  OptionsButton->setMenu(menu);
  OptionsButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  OptionsButton->installEventFilter(noTip);
  for (QCheckBox* c : {IncludeHiddenCheck, AcrossRootsCheck})
    connect(c, &QCheckBox::toggled, this, [this] { ShowOptionsCount(); });
  for (QLineEdit* e : {MinSizeEdit, MaxSizeEdit, ExcludeEdit})
    connect(e, &QLineEdit::textChanged, this, [this] { ShowOptionsCount(); });
  return OptionsButton;
}

// Counts the options in use. With hidden files ticked, "10k" as the smallest size and only blanks
// in the exclude field, the sum is 1 + 0 + 1 + 0 + 0 and the button shows 2. With none set it
// shows the bare caption, without a zero.
void MainWindow::ShowOptionsCount() {
  int set = 0;
  for (const QCheckBox* c : {IncludeHiddenCheck, AcrossRootsCheck}) set += c->isChecked();
  for (const QLineEdit* e : {MinSizeEdit, MaxSizeEdit, ExcludeEdit})
    set += !e->text().trimmed().isEmpty();
  OptionsButton->setText(set == 0 ? tr("&Options") : tr("&Options (%1)").arg(set));
}

}  // namespace tspot::ui
