#include "MessageBoxes.h"

#include <QMessageBox>

#include "ApplicationTitle.h"

namespace qtlayer {

namespace {

void ShowPlainBox(const QString& text) {
  // Paragraphs are separated by bare carriage returns; Qt breaks lines on LF.
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), shown, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace

std::function<void(const QString& text, bool isError)> messageHook;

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
