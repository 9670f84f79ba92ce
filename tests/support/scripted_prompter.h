// A prompter for window tests: each box or dialog the window asks for is
// answered by the script set for it, or shown as the system shows it when no
// script is set. A test gives it to its window (TForm3::SetPrompter).
#pragma once

#include <QString>
#include <functional>

#include "Dialogs.h"
#include "NewPuzzleDialog.h"
#include "PrintDialog.h"
#include "WindowPrompter.h"
#include "WorkDialog.h"

class ScriptedPrompter : public WindowPrompter {
 public:
  std::function<void(const QString& text, bool isError)> message;
  std::function<bool(qtlayer::FileDialog& dialog)> file;
  std::function<bool(qtlayer::ColorDialog& dialog)> colour;
  std::function<bool(QPrinter& printer)> print;
  std::function<bool(NewPuzzleDialog& dialog)> newPuzzle;
  std::function<void(qtlayer::WorkDialog& dialog)> working;

  void Message(const QString& text, bool isError) override {
    if (message) return message(text, isError);
    WindowPrompter::Message(text, isError);
  }
  bool File(qtlayer::FileDialog& dialog) override { return file ? file(dialog) : WindowPrompter::File(dialog); }
  bool Colour(qtlayer::ColorDialog& dialog) override {
    return colour ? colour(dialog) : WindowPrompter::Colour(dialog);
  }
  bool Print(qtlayer::PrintDialog& dialog, QPrinter& printer) override {
    return print ? print(printer) : WindowPrompter::Print(dialog, printer);
  }
  bool NewPuzzle(NewPuzzleDialog& dialog) override {
    return newPuzzle ? newPuzzle(dialog) : WindowPrompter::NewPuzzle(dialog);
  }
  void Working(qtlayer::WorkDialog& dialog) override {
    if (working) working(dialog);
  }
};
