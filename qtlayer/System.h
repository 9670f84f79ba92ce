// What the window asks of the system besides its controls: the system
// colours, the default beep, the handling of waiting events and the pause.
#pragma once

#include <QColor>

namespace qtlayer {

// The system's window-background colour: the cells' background at start and
// after clearing.
QColor WindowBackground();
// The system's window-text colour: the cells' symbol colour at start.
QColor WindowText();

// The system's default beep; every call is counted.
void Beep();
int BeepCount();

// Handles every waiting event, input included, then returns.
void ProcessPendingEvents();
// Blocks the user-interface thread; no event is handled meanwhile.
void Sleep(int ms);

}  // namespace qtlayer
