/*
 * Default prompter, which answers each request by showing the real box or dialog, and does nothing
 * for Working.
 */
#include "Prompter.h"

#include "Dialogs.h"
#include "MessageBoxes.h"
#include "PrintDialog.h"
#include "WorkDialog.h"

namespace qtlayer {

void Prompter::Message(const QString& text, bool) { ShowPlainBox(text); }
bool Prompter::File(FileDialog& dialog) { return dialog.Show(); }
bool Prompter::Colour(ColorDialog& dialog) { return dialog.Show(); }
bool Prompter::Print(PrintDialog& dialog, QPrinter& printer) { return dialog.Show(printer); }
void Prompter::Working(WorkDialog&) {}

Prompter& SystemPrompter() {
  // Built on the first call, then shared by every caller.
  static Prompter system;
  return system;
}

}  // namespace qtlayer
