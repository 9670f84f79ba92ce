// Mosalix: start the toolkit in French, create the one window, run the loop.
#include <QIcon>
#include <cstdio>
#include <cstdlib>

#include "Application.h"
#include "Unit3.h"

int main(int argc, char** argv) {
  // Without a display Qt would abort with a message in English about
  // platform plugins; say it plainly instead.
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    std::fputs("mosalix : aucun affichage disponible (ni DISPLAY ni WAYLAND_DISPLAY n'est défini).\n", stderr);
    return 1;
  }
  qtlayer::Application app(argc, argv);
  qtlayer::InstallFrenchTranslations();
  QGuiApplication::setDesktopFileName(QStringLiteral("mosalix"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/mosalix/mosalix.png")));
  Form3 = new TForm3;
  Form3->show();
  // A window manager activates a new window by itself; without one (a bare
  // X server) the window asks, so that its first cell takes the keys.
  Form3->activateWindow();
  app.exec();
  delete Form3;
  return 0;
}
