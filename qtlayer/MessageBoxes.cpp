#include "MessageBoxes.h"

#include <QMessageBox>
#include <QPointer>
#include <QShowEvent>
#include <optional>

#include "ApplicationTitle.h"
#include "Prompter.h"

namespace qtlayer {

namespace {

QPointer<QWidget> boxOwner;
Prompter* ownersPrompter = nullptr;  // meaningful while boxOwner lives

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

}  // namespace

void ShowPlainBox(const QString& text) {
  // Paragraphs are separated by bare carriage returns; Qt breaks lines on LF.
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  ScreenCentredBox box(QMessageBox::NoIcon, ApplicationTitle(), shown, QMessageBox::Ok, boxOwner.data());
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void SetBoxOwner(QWidget* window, Prompter* prompter) {
  boxOwner = window;
  ownersPrompter = prompter;
}

static void Show(const QString& text, bool isError) {
  if (boxOwner && ownersPrompter) {
    ownersPrompter->Message(text, isError);
    return;
  }
  ShowPlainBox(text);
}

void ShowMessage(const QString& text) { Show(text, false); }
void ShowError(const QString& text) { Show(text, true); }

}  // namespace qtlayer
