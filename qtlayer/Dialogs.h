// The common file and colour dialogs, each keeping its last answer.
#pragma once

#include <QColor>
#include <QString>
#include <functional>

class QWidget;

namespace qtlayer {

// File dialog that keeps its file name between uses, as the common dialogs do.
class FileDialog {
 public:
  enum Kind { Open, Save };
  explicit FileDialog(Kind kind, QWidget* parent = nullptr) : kind_(kind), parent_(parent) {}
  // "description|pattern", as the grid-file filter "fichier SUDOKU *.sdk|*.sdk".
  QString Filter;
  // Remembered name: shown when the dialog opens, the chosen full path after OK.
  QString FileName;
  // The folder the dialog opens in while FileName is empty; empty: Qt's choice.
  QString Directory;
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

}  // namespace qtlayer
