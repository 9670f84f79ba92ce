// What the window asks through boxes and dialogs: the Qt layer's prompter and
// the window's own "Nouvelle grille" dialog. The window holds one; the
// program keeps this class as it is (the system's boxes and dialogs), a test
// gives one that answers from its script.
#pragma once

#include "Prompter.h"

class NewPuzzleDialog;

class WindowPrompter : public qtlayer::Prompter {
 public:
  // "Nouvelle grille": true when the person asked for the puzzle. By default
  // the dialog itself (NewPuzzleDialog::Show).
  virtual bool NewPuzzle(NewPuzzleDialog& dialog);
};
