// The system's print dialog, on a printer that paints whole pages.
#pragma once

#include <functional>

class QPrinter;
class QWidget;

namespace qtlayer {

class PrintDialog {
 public:
  explicit PrintDialog(QWidget* parent = nullptr) : parent_(parent) {}
  // Shows the dialog for `printer` (one page range only: the whole
  // document); true when the user asked to print. The printer then has the
  // chosen device, paper, orientation and copies; it is set to its full page,
  // the painter's origin at the paper's corner.
  bool Execute(QPrinter& printer);

  // When set, Execute calls this instead of showing the dialog.
  static std::function<bool(QPrinter& printer)> scriptHook;

 private:
  QWidget* parent_;
};

}  // namespace qtlayer
