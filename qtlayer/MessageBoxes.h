// Plain message boxes and the default error report.
#pragma once

#include <QString>

class QWidget;

namespace qtlayer {

class Prompter;

// The window that owns every box: a box stays above it and goes with it when
// it is minimised, so that the window never waits on a box the user cannot
// see. Boxes are still centred on the screen, not on their owner. Without an
// owner (none set, or the window gone) a box stands alone. The owner's
// prompter, when given, shows ShowMessage's and ShowError's texts (the
// window's own boxes, or a test's script).
void SetBoxOwner(QWidget* window, Prompter* prompter = nullptr);

// The system's box: a plain modal box with the text and one "OK" button, no
// icon, captioned with the application's title.
void ShowPlainBox(const QString& text);
// A message, through the owner's prompter (a plain box without one).
void ShowMessage(const QString& text);
// The default error report: the error's text through the owner's prompter
// (a plain box without one).
void ShowError(const QString& text);

}  // namespace qtlayer
