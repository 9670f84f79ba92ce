/*
 * Runs the print dialog on the caller's own printer: Execute goes through a prompter, whose
 * default calls back Show.
 */
#include "PrintDialog.h"

#include <QPrintDialog>
#include <QPrinter>

#include "Prompter.h"

namespace qtlayer {

bool PrintDialog::Execute(QPrinter& printer) {
  printer.setFullPage(true);
  const bool accepted = (prompter_ ? *prompter_ : SystemPrompter()).Print(*this, printer);
  // Set again, even after a refusal, because choices made in the dialog may have altered the page
  // layout.
  printer.setFullPage(true);
  return accepted;
}

bool PrintDialog::Show(QPrinter& printer) {
  QPrintDialog dialog(&printer, parent_);
  // Whole documents only: no selection, no current page, no page range.
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace qtlayer
