// The application object, the default error report for exceptions that
// escape a handler, and the toolkit's French texts.
#pragma once

#include <QApplication>
#include <QString>
#include <functional>

namespace qtlayer {

// The application object. An exception that escapes an event handler ends
// in the default error report (ShowError with its text); the event loop goes on.
class Application : public QApplication {
 public:
  // Called when no display can be opened; it must end the process.
  using NoDisplay = void (*)();

  // With `noDisplay`, Qt's messages are held back while the object is made:
  // a display that Qt cannot open (none named, an X server or Wayland
  // compositor that does not answer) ends in `noDisplay` instead of Qt's
  // English report and abort (with QT_DEBUG_PLUGINS set, Qt's messages come
  // first). Once the object is made, the messages held go out as Qt would
  // have printed them.
  explicit Application(int& argc, char** argv, NoDisplay noDisplay = nullptr);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Runs `handler`; an exception escaping it goes to the default error report.
// Every event handler of the window is called through here.
// Returns false when the handler ended with an exception.
bool Guard(const std::function<void()>& handler);

// The text of the exception being handled, for the error report.
QString CurrentExceptionText();

// Makes the toolkit's own texts ("OK", "Annuler", the dialogs) and the
// numbers and dates it shows French whatever the system locale: French as
// the program's locale, Qt's French catalogue, and the texts that catalogue
// lacks. Returns whether Qt's catalogue was found.
bool InstallFrenchTranslations();

}  // namespace qtlayer
