#include "ClientArea.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPalette>

#include "Application.h"
#include "KeyCharacters.h"

namespace qtlayer {

ClientArea::ClientArea(QWidget* parent) : QWidget(parent) {
  // Never reached by Tab or a click; the window hands it the focus itself.
  setFocusPolicy(Qt::NoFocus);
  setContextMenuPolicy(Qt::PreventContextMenu);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
  setPalette(pal);
}

void ClientArea::keyPressEvent(QKeyEvent* event) {
  event->accept();
  // Keys that a control (the button) did not use stop here: the window's
  // handler hears only what is typed while the window itself has the focus.
  if (QApplication::focusWidget() != this) return;
  const QString chars = CharactersOf(event);
  for (QChar ch : chars) {
    QChar key = ch;
    if (onKeyPress) Guard([&] { onKeyPress(this, key); });
  }
}

}  // namespace qtlayer
