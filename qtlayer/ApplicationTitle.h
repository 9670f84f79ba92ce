// The application's title: the caption of message boxes.
#pragma once

#include <QString>

namespace qtlayer {

// Executable name without its folder, cut at its first dot, the first letter
// in upper case and every other in lower case: the caption of message boxes.
QString ApplicationTitle();
// The same rule on any executable path.
QString ApplicationTitleOf(const QString& executablePath);

}  // namespace qtlayer
