#include "KeyCharacters.h"

#include <QKeyEvent>

namespace qtlayer {

QString CharactersOf(const QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers();
  const int key = event->key();
  // Delete's X11 text is DEL; Tab moves the focus.
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete) return {};
  if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return QString(QChar(key - Qt::Key_A + 1));
    return {};
  }
  // Alt combinations are menu and system keys, not typing. (AltGr, which
  // composes characters, comes as a group switch, not as Alt.)
  if (mods & Qt::AltModifier) return {};
  QString text = event->text();
  text.remove(QChar(0x7F));
  return text;
}

}  // namespace qtlayer
