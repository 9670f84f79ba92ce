// How a key event becomes typed characters.
#pragma once

#include <QString>

class QKeyEvent;

namespace qtlayer {

// The characters a key event carries, as the window system of the original
// program delivers them: the event's text, or for Ctrl+letter the control
// character (Ctrl+V is 22). Keys that carry no character give nothing:
// arrows, Home, Delete, Tab, Ctrl with anything but a letter, Alt with anything.
QString CharactersOf(const QKeyEvent* event);

}  // namespace qtlayer
