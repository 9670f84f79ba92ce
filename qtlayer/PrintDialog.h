// The system's print dialog, on a printer that paints whole pages.
#pragma once

class QPrinter;
class QWidget;

namespace qtlayer {

class Prompter;

class PrintDialog {
 public:
  explicit PrintDialog(QWidget* parent = nullptr, Prompter* prompter = nullptr)
      : parent_(parent), prompter_(prompter) {}
  // Asks the prompter (the system's when none is set) for `printer`; true
  // when the user asked to print. The printer then has the chosen device,
  // paper, orientation and copies; it is set to its full page, the painter's
  // origin at the paper's corner, before it is asked and after.
  bool Execute(QPrinter& printer);
  // Shows the system's dialog for `printer` (one page range only: the whole
  // document); true when the user asked to print.
  bool Show(QPrinter& printer);
  void SetPrompter(Prompter* prompter) { prompter_ = prompter; }

 private:
  QWidget* parent_;
  Prompter* prompter_;
};

}  // namespace qtlayer
