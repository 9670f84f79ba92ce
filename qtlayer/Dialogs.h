// The common file and colour dialogs, each keeping its last answer.
#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace qtlayer {

class Prompter;

// File dialog that keeps its file name between uses, as the common dialogs do.
class FileDialog {
 public:
  enum Kind { Open, Save };
  explicit FileDialog(Kind kind, QWidget* parent = nullptr, Prompter* prompter = nullptr)
      : kind_(kind), parent_(parent), prompter_(prompter) {}
  // "description|pattern", as the grid-file filter "fichier SUDOKU *.sdk|*.sdk".
  QString Filter;
  // Remembered name: shown when the dialog opens, the chosen full path after OK.
  QString FileName;
  // The folder the dialog opens in while FileName is empty; empty: Qt's choice.
  QString Directory;
  // Asks the prompter (the system's when none is set) for a name; true when
  // the user confirmed one.
  bool Execute();
  // Shows the system's dialog modally; true when the user confirmed a name.
  bool Show();
  Kind kind() const { return kind_; }
  void SetPrompter(Prompter* prompter) { prompter_ = prompter; }

 private:
  Kind kind_;
  QWidget* parent_;
  Prompter* prompter_;
};

// Colour dialog that opens on the colour it last returned with OK (black at
// first) and keeps the custom colours for the life of the process.
class ColorDialog {
 public:
  explicit ColorDialog(QWidget* parent = nullptr, Prompter* prompter = nullptr)
      : parent_(parent), prompter_(prompter) {}
  QColor Color{Qt::black};
  // Asks the prompter (the system's when none is set); true on OK.
  bool Execute();
  // Shows the system's dialog modally; true on OK.
  bool Show();
  void SetPrompter(Prompter* prompter) { prompter_ = prompter; }

 private:
  QWidget* parent_;
  Prompter* prompter_;
};

}  // namespace qtlayer
