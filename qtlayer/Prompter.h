// What the window asks through boxes and dialogs, as an object the window
// holds: the program keeps the system's boxes and dialogs (this class as it
// is), a test derives from it and answers from its script.
#pragma once

#include <QString>

class QPrinter;

namespace qtlayer {

class ColorDialog;
class FileDialog;
class PrintDialog;
class WorkDialog;

class Prompter {
 public:
  virtual ~Prompter() = default;
  // A message or an error: a plain box with the text and "OK".
  virtual void Message(const QString& text, bool isError);
  // The file, colour and print dialogs (Execute hands them here): true when
  // the person confirmed. By default each shows its system dialog (Show).
  virtual bool File(FileDialog& dialog);
  virtual bool Colour(ColorDialog& dialog);
  virtual bool Print(PrintDialog& dialog, QPrinter& printer);
  // Long work under a WorkDialog: called on the interface thread once the
  // work has started and then every 100 ms until it returns, the dialog
  // shown or not. Nothing by default; a test stops or extends the work here.
  virtual void Working(WorkDialog& dialog);
};

// The system's boxes and dialogs, for dialogs made without a prompter.
Prompter& SystemPrompter();

}  // namespace qtlayer
