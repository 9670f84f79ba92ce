// The choices of "Nouvelle grille": the level, whether the puzzle must be
// minimal, a seed to make a known puzzle again, and the symmetry of the
// givens' pattern.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "generator.h"
#include "technique.h"

class QWidget;
class WindowPrompter;

class NewPuzzleDialog {
 public:
  explicit NewPuzzleDialog(QWidget* parent = nullptr, WindowPrompter* prompter = nullptr)
      : parent_(parent), prompter_(prompter) {}

  // The choices, kept from one use to the next; the seed is asked afresh
  // each time (unset: a new one is drawn).
  mosalix::puzzle::Level Level = mosalix::puzzle::Level::Facile;
  bool Minimal = false;
  std::optional<std::uint64_t> Seed;
  mosalix::puzzle::Symmetry Symmetry = mosalix::puzzle::Symmetry::None;
  // Shown under the choices when not empty: how the last puzzle was made.
  QString LastPuzzle;

  // Forgets the seed, then asks the prompter (the dialog itself when none is
  // set); true when the user asked for the puzzle.
  bool Execute();
  // Shows the dialog modally; true when the user asked for the puzzle.
  bool Show();
  void SetPrompter(WindowPrompter* prompter) { prompter_ = prompter; }

 private:
  QWidget* parent_;
  WindowPrompter* prompter_;
};
