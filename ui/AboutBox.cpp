#include "ui/AboutBox.h"

#include <QDesktopServices>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "tspot/Version.h"
#include "ui/Icons.h"

namespace tspot::ui {
namespace {

// The texts the labels show until the build supplies its own.
constexpr const char* kDesignName = "Product Name";
constexpr const char* kDesignVersion = "Version";
constexpr const char* kDesignCopyright = "Copyright";
constexpr const char* kDesignNotice = "This program is free to use and to share.";

// This build's notice and comment.
constexpr const char* kBuildCopyright = "\u00a9 The Twinspot developers";
constexpr const char* kBuildComments =
    "Finds files with equal contents and helps you keep one of each. Free software, offered "
    "without any warranty.";

// The caption is kept within 127 characters; a longer product name is cut, and the cut shown
// with an ellipsis.
constexpr int kCaptionLimit = 127;

// The label belongs to its parent, which deletes it. Plain text format keeps Qt from guessing at
// markup, so a text with angle brackets is shown as written.
QLabel* MakeLabel(QWidget* parent, const char* objectName, const QString& text,
                  Qt::Alignment align) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(objectName));
  label->setAlignment(align | Qt::AlignVCenter);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// Changes the text colour in this label's own palette only, judging by the palette it has at the
// time of the call.
void SetColour(QLabel* label, const QColor& colour) {
  QPalette pal = label->palette();
  // The design's colours are dark (navy, teal, green): on a dark palette they keep their hue
  // but are made light enough to read.
  QColor shown = colour;
  // Lightness runs from 0 to 255. Teal (0, 128, 128) has 64, so on a window of lightness 50 it is
  // redrawn at 175 with the same hue. The pure red and blue used below have 127 and are lightened
  // too.
  if (pal.color(QPalette::Window).lightness() < 128 && colour.lightness() < 160)
    shown = QColor::fromHsl(colour.hslHue(), colour.hslSaturation(), 175);
  pal.setColor(QPalette::WindowText, shown);
  label->setPalette(pal);
}

// The style hint guides the choice of a substitute when the family is not installed. A pixel size
// of 0 keeps the default size, since Qt accepts only sizes above zero.
QFont FontOf(const QString& family, int pixels, bool bold, QFont::StyleHint hint) {
  QFont font(family);
  font.setStyleHint(hint);
  if (pixels > 0) font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

}  // namespace

AboutTexts AboutTexts::FromBuild() {
  AboutTexts texts;
  texts.productName = QString::fromUtf8(version::kProduct);
  texts.productVersion = QString::fromUtf8(version::kVersion);
  texts.legalCopyright = QString::fromUtf8(kBuildCopyright);
  texts.comments = QString::fromUtf8(kBuildComments);
  texts.mailAddress = QString::fromUtf8(version::kContactMail);
  texts.homePage = QString::fromUtf8(version::kHomePage);
  return texts;
}

AboutBox::AboutBox(QWidget* parent) : AboutBox(AboutTexts::FromBuild(), parent) {}

AboutBox::AboutBox(const AboutTexts& texts, QWidget* parent)
    : QDialog(parent), opener_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
  build();
  fill(texts);
}

// Replaces the desktop's handler, for instance to record the addresses instead of opening them.
// With an empty function, clicks on the links do nothing.
void AboutBox::setUrlOpener(UrlOpener opener) {
  opener_ = std::move(opener);
}

void AboutBox::build() {
  setObjectName(QStringLiteral("MyAboutBox"));
  // A title bar without buttons: the OK button closes the box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QString::fromLatin1(kDesignCaption));
  setModal(true);

  auto* outer = new QVBoxLayout(this);
  // Without margins the panel's raised frame forms the edge of the box.
  outer->setContentsMargins(0, 0, 0, 0);
  // Fixed size: at least the design's 414 x 192, more where the fonts need it.
  outer->setSizeConstraint(QLayout::SetFixedSize);
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(2);
  panel->setMinimumSize(414, 192);
  outer->addWidget(panel);

  Icon = new QLabel(panel);
  Icon->setObjectName(QStringLiteral("Icon"));
  Icon->setFixedSize(39, 39);
  // The pixmap may come in another size than the one asked for, so it is stretched to fill the
  // label.
  Icon->setScaledContents(true);
  const QIcon icon = ApplicationIcon();
  // Without an icon the label stays empty but keeps its fixed size, so the name and version do not
  // shift.
  if (!icon.isNull()) Icon->setPixmap(icon.pixmap(QSize(39, 39)));

  Name = MakeLabel(panel, "Name", QString::fromLatin1(kDesignName), Qt::AlignHCenter);
  Name->setFont(FontOf(QStringLiteral("Arial"), 19, true, QFont::SansSerif));
  SetColour(Name, QColor(0x00, 0x80, 0x80));

  Version = MakeLabel(panel, "Version", QString::fromLatin1(kDesignVersion), Qt::AlignHCenter);
  Version->setFont(FontOf(QStringLiteral("Arial"), 16, false, QFont::SansSerif));
  SetColour(Version, QColor(0x00, 0x80, 0x00));

  Copyright =
      MakeLabel(panel, "Copyright", QString::fromLatin1(kDesignCopyright), Qt::AlignHCenter);
  SetColour(Copyright, QColor(0x00, 0x00, 0x80));

  CommentsLabel =
      MakeLabel(panel, "Freeware", QString::fromLatin1(kDesignNotice), Qt::AlignHCenter);
  CommentsLabel->setWordWrap(true);

  BugReportsLabel = MakeLabel(panel, "Label1", tr("Bug reports and suggestions:"), Qt::AlignLeft);
  SetColour(BugReportsLabel, QColor(0xff, 0x00, 0x00));

  const QFont linkFont = [] {
    QFont font = FontOf(QStringLiteral("Courier New"), 0, false, QFont::Monospace);
    font.setUnderline(true);
    return font;
  }();
  email = MakeLabel(panel, "email", QString(), Qt::AlignRight);
  homepage = MakeLabel(panel, "homepage", QString(), Qt::AlignRight);
  // A label with plain text has no click signal, so the dialog filters the events of both links
  // and eventFilter() recognises the clicks.
  for (QLabel* link : {email, homepage}) {
    link->setFont(linkFont);
    SetColour(link, QColor(0x00, 0x00, 0xff));
    link->setCursor(Qt::PointingHandCursor);
    link->setStatusTip(QString());
    link->installEventFilter(this);
  }
  email->setToolTip(tr("Click to send me a message"));
  homepage->setToolTip(tr("Click to open my home page"));

  OkButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), tr("OK"), panel);
  OkButton->setObjectName(QStringLiteral("BitBtnOK"));
  // As the default button it also answers the Enter key.
  OkButton->setDefault(true);
  OkButton->setAutoDefault(true);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);

  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(10, 8, 10, 8);
  grid->setVerticalSpacing(4);
  // The icon spans the two rows that hold the name and the version; the rows below use all three
  // columns.
  grid->addWidget(Icon, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignTop);
  grid->addWidget(Name, 0, 1);
  grid->addWidget(Version, 1, 1);
  grid->addWidget(Copyright, 2, 0, 1, 3);
  grid->addWidget(CommentsLabel, 3, 0, 1, 3);
  grid->addWidget(BugReportsLabel, 4, 0, 1, 2, Qt::AlignLeft);
  grid->addWidget(email, 5, 0, 1, 3, Qt::AlignRight);
  grid->addWidget(homepage, 6, 0, 1, 3, Qt::AlignRight);
  grid->addWidget(OkButton, 7, 0, 1, 3, Qt::AlignHCenter);
  // The right column mirrors the icon's, so that the name stays centred in the box.
  grid->setColumnMinimumWidth(2, 39);
  // Spare width goes to the name's column and spare height to the notice, the one label here that
  // wraps.
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(3, 1);
}

void AboutBox::fill(const AboutTexts& texts) {
  if (!texts.productName.isEmpty()) {
    Name->setText(texts.productName);
    QString caption = QString::fromLatin1(kDesignCaption) + texts.productName;
    // The cut leaves 126 characters and the ellipsis makes 127, so a caption of 130 loses its last
    // four.
    if (caption.size() > kCaptionLimit) caption = caption.left(kCaptionLimit - 1) + QChar(0x2026);
    setWindowTitle(caption);
  }
  if (!texts.productVersion.isEmpty()) Version->setText(texts.productVersion);
  if (!texts.legalCopyright.isEmpty()) Copyright->setText(texts.legalCopyright);
  if (!texts.comments.isEmpty()) CommentsLabel->setText(texts.comments);
  mailAddress_ = texts.mailAddress;
  homePage_ = texts.homePage;
  email->setText(mailAddress_);
  homepage->setText(homePage_);
  email->setVisible(!mailAddress_.isEmpty());
  homepage->setVisible(!homePage_.isEmpty());
  // The heading stays as long as at least one of the two links below it is shown.
  BugReportsLabel->setVisible(!mailAddress_.isEmpty() || !homePage_.isEmpty());
}

void AboutBox::EmailClicked() {
  if (opener_ && !mailAddress_.isEmpty()) opener_(QUrl(QStringLiteral("mailto:") + mailAddress_));
}

void AboutBox::HomepageClicked() {
  if (opener_ && !homePage_.isEmpty()) opener_(QUrl(homePage_));
}

// Returns true for left button presses and releases on the two links, which ends their handling
// here. Other events and other objects go on to QDialog.
bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
  auto* link = qobject_cast<QLabel*>(watched);
  if (link == nullptr || (link != email && link != homepage)) {
    return QDialog::eventFilter(watched, event);
  }
  // A click is a press and a release of the left button on the same link.
  if (event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      // Remembers where the press began, so that a release without a press on the same link does
      // not count as a click.
      pressed_ = link;
      return true;
    }
  } else if (event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      // Qt sends the release to the widget that was pressed even if the pointer has left it, so
      // the position is checked as well; dragging off the link cancels the click.
      const bool click = pressed_ == link && link->rect().contains(mouse->position().toPoint());
      // Cleared whether or not it was a click, and before the opener runs. The second release of a
      // double-click then finds no press, so the address is opened once.
      pressed_ = nullptr;
      if (click) {
        if (link == email) {
          EmailClicked();
        } else {
          HomepageClicked();
        }
      }
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace tspot::ui
