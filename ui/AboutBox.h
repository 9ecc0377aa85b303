#pragma once
// The About box: the product name, version, notice and comment of this build, and the links
// for bug reports that the build names (a mail address and a web page, opened in the desktop's
// mail client and browser); a build that names none shows none.

#include <QDialog>
#include <QString>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;

namespace tspot::ui {

// The four texts of the box. An empty text leaves its label at the design text, and an empty
// product name leaves the caption at "About ".
struct AboutTexts {
  QString productName;
  QString productVersion;
  QString legalCopyright;
  QString comments;
  // Where to report bugs; each link is shown only when its address is given.
  QString mailAddress;
  QString homePage;

  // The values of this build: product, version and addresses from the build's constants.
  static AboutTexts FromBuild();
};

class AboutBox : public QDialog {
  Q_OBJECT

 public:
  // Caption of the box before the product name is added.
  static constexpr const char* kDesignCaption = "About ";

  // The box with this build's texts. Created hidden; show it with exec().
  explicit AboutBox(QWidget* parent = nullptr);
  AboutBox(const AboutTexts& texts, QWidget* parent = nullptr);

  // How a link is opened: QDesktopServices::openUrl unless replaced (tests replace it).
  using UrlOpener = std::function<void(const QUrl&)>;
  void setUrlOpener(UrlOpener opener);

  // The controls, named as the box's design names them.
  QLabel* Icon = nullptr;
  QLabel* Name = nullptr;
  QLabel* Version = nullptr;
  QLabel* Copyright = nullptr;
  QLabel* CommentsLabel = nullptr;
  QLabel* BugReportsLabel = nullptr;
  QLabel* email = nullptr;
  QLabel* homepage = nullptr;
  QPushButton* OkButton = nullptr;

 public slots:
  // Starts a new message to the mail address in the desktop's mail client.
  void EmailClicked();
  // Opens the web page in the desktop's browser.
  void HomepageClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  void fill(const AboutTexts& texts);

  UrlOpener opener_;
  QString mailAddress_;
  QString homePage_;
  QLabel* pressed_ = nullptr;  // the link the left button went down on
};

}  // namespace tspot::ui
