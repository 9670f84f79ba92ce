#include "PrintDialog.h"

#include <QPrintDialog>
#include <QPrinter>

namespace qtlayer {

std::function<bool(QPrinter& printer)> PrintDialog::scriptHook;

bool PrintDialog::Execute(QPrinter& printer) {
  printer.setFullPage(true);
  if (scriptHook) return scriptHook(printer);
  QPrintDialog dialog(&printer, parent_);
  // Whole documents only: no selection, no current page, no page range.
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  printer.setFullPage(true);
  return accepted;
}

}  // namespace qtlayer
