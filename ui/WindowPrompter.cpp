/*
 * Asks for a new puzzle by showing the caller's own dialog and returning its answer unchanged.
 */
#include "WindowPrompter.h"

#include "NewPuzzleDialog.h"

bool WindowPrompter::NewPuzzle(NewPuzzleDialog& dialog) { return dialog.Show(); }
