// The small layer that gives the window the toolkit behaviour its handlers
// count on: cells whose key handler gets the typed character by reference and
// may discard it, focus that passes to the window itself, the system beep,
// file and colour dialogs that remember their last answer, plain message boxes
// and the default error report. Tests script the dialogs and boxes through the
// hooks below instead of showing them.
#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <functional>

#include "CellEdit.h"

class QKeyEvent;

namespace qtlayer {

// Bold 8-point Arial, 11 pixels high: the cells' font, set once on their parent.
QFont CellFont();

// The characters a key event carries, as the window system of the original
// program delivers them: the event's text, or for Ctrl+letter the control
// character (Ctrl+V is 22). Keys that carry no character give nothing:
// arrows, Home, Delete, Tab, Ctrl with anything but a letter, Alt with anything.
QString CharactersOf(const QKeyEvent* event);

// The window's own surface: holds the focus when no control does, and hands
// the characters typed then to `onKeyPress`.
class ClientArea : public QWidget {
  Q_OBJECT

 public:
  explicit ClientArea(QWidget* parent = nullptr);
  std::function<void(QObject* sender, QChar& key)> onKeyPress;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The system's window-background colour: the cells' background at start and
// after clearing.
QColor WindowBackground();
// The system's window-text colour: the cells' symbol colour at start.
QColor WindowText();

// The application object. An exception that escapes an event handler ends
// in the default error report (ShowError with its text); the event loop goes on.
class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Runs `handler`; an exception escaping it goes to the default error report.
// Every event handler of the window is called through here.
// Returns false when the handler ended with an exception.
bool Guard(const std::function<void()>& handler);

// The text of the exception being handled, for the error report.
QString CurrentExceptionText();

// Installs Qt's French catalogue so that the toolkit's own texts ("OK",
// "Annuler", the dialogs) are French whatever the system locale. Returns
// whether the catalogue was found.
bool InstallFrenchTranslations();

// The system's default beep; every call is counted.
void Beep();
int BeepCount();

// Executable name without its folder, cut at its first dot, the first letter
// in upper case and every other in lower case: the caption of message boxes.
QString ApplicationTitle();
// The same rule on any executable path.
QString ApplicationTitleOf(const QString& executablePath);

// A plain modal box with the text and one "OK" button, no icon.
void ShowMessage(const QString& text);
// The default error report: a box with the error's text and "OK".
void ShowError(const QString& text);
// When set, ShowMessage and ShowError call this instead of showing a box.
extern std::function<void(const QString& text, bool isError)> messageHook;

// File dialog that keeps its file name between uses, as the common dialogs do.
class FileDialog {
 public:
  enum Kind { Open, Save };
  explicit FileDialog(Kind kind, QWidget* parent = nullptr) : kind_(kind), parent_(parent) {}
  // "description|pattern", as the grid-file filter "fichier SUDOKU *.sdk|*.sdk".
  QString Filter;
  // Remembered name: shown when the dialog opens, the chosen full path after OK.
  QString FileName;
  // Shows the dialog modally; true when the user confirmed a name.
  bool Execute();
  Kind kind() const { return kind_; }

  // When set, Execute calls this instead of showing a dialog.
  static std::function<bool(FileDialog& dialog)> scriptHook;

 private:
  Kind kind_;
  QWidget* parent_;
};

// Colour dialog that opens on the colour it last returned with OK (black at
// first) and keeps the custom colours for the life of the process.
class ColorDialog {
 public:
  explicit ColorDialog(QWidget* parent = nullptr) : parent_(parent) {}
  QColor Color{Qt::black};
  bool Execute();

  static std::function<bool(ColorDialog& dialog)> scriptHook;

 private:
  QWidget* parent_;
};

// Handles every waiting event, input included, then returns.
void ProcessPendingEvents();
// Blocks the user-interface thread; no event is handled meanwhile.
void Sleep(int ms);

}  // namespace qtlayer
