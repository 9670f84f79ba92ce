// Plain message boxes and the default error report.
#pragma once

#include <QString>
#include <functional>

namespace qtlayer {

// A plain modal box with the text and one "OK" button, no icon, captioned
// with the application's title.
void ShowMessage(const QString& text);
// The default error report: a box with the error's text and "OK".
void ShowError(const QString& text);
// When set, ShowMessage and ShowError call this instead of showing a box.
extern std::function<void(const QString& text, bool isError)> messageHook;

}  // namespace qtlayer
