// Plain message boxes and the default error report.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace qtlayer {

// The window that owns every box: a box stays above it and goes with it when
// it is minimised, so that the window never waits on a box the user cannot
// see. Boxes are still centred on the screen, not on their owner. Without an
// owner (none set, or the window gone) a box stands alone.
void SetBoxOwner(QWidget* window);

// A plain modal box with the text and one "OK" button, no icon, captioned
// with the application's title.
void ShowMessage(const QString& text);
// The default error report: a box with the error's text and "OK".
void ShowError(const QString& text);
// When set, ShowMessage and ShowError call this instead of showing a box.
extern std::function<void(const QString& text, bool isError)> messageHook;

}  // namespace qtlayer
