#include "MessageBoxes.h"

#include <QMessageBox>
#include <QPointer>
#include <QShowEvent>
#include <optional>

#include "ApplicationTitle.h"

namespace qtlayer {

namespace {

QPointer<QWidget> boxOwner;

// Where Qt puts a dialog of a given size that has no parent: the middle of
// the screen, the window frame counted, kept on the screen. Nothing when the
// platform places dialogs itself.
class UnownedPlacement : public QDialog {
 public:
  std::optional<QPoint> For(const QSize& size) {
    resize(size);
    adjustPosition(nullptr);
    if (!testAttribute(Qt::WA_Moved)) return std::nullopt;
    return pos();
  }
};

// Qt centres a dialog on its parent, or on the window it is transient for;
// this box goes where a box without owner goes.
class ScreenCentredBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);  // sizes the box, then centres it on its owner
    if (event->spontaneous()) return;
    if (const std::optional<QPoint> at = UnownedPlacement().For(size())) {
      move(*at);
      setAttribute(Qt::WA_Moved, false);  // placed by rule, not by the user
    }
  }
};

void ShowPlainBox(const QString& text) {
  // Paragraphs are separated by bare carriage returns; Qt breaks lines on LF.
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  ScreenCentredBox box(QMessageBox::NoIcon, ApplicationTitle(), shown, QMessageBox::Ok, boxOwner.data());
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace

std::function<void(const QString& text, bool isError)> messageHook;

void SetBoxOwner(QWidget* window) { boxOwner = window; }

void ShowMessage(const QString& text) {
  if (messageHook) {
    messageHook(text, false);
    return;
  }
  ShowPlainBox(text);
}

void ShowError(const QString& text) {
  if (messageHook) {
    messageHook(text, true);
    return;
  }
  ShowPlainBox(text);
}

}  // namespace qtlayer
