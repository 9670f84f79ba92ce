#include "ApplicationTitle.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace qtlayer {

QString ApplicationTitle() { return ApplicationTitleOf(QCoreApplication::applicationFilePath()); }

QString ApplicationTitleOf(const QString& executablePath) {
  QString name = QFileInfo(executablePath).fileName();
  const int dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0) name.truncate(dot);
  // Executables are named in lower case here, where the original program's
  // was capitalised: the first letter is raised so that the title reads the same.
  if (!name.isEmpty()) name = name.left(1).toUpper() + name.mid(1).toLower();
  return name;
}

}  // namespace qtlayer
