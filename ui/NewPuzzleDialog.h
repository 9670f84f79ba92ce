// The choices of "Nouvelle grille": the level, whether the puzzle must be
// minimal, a seed to make a known puzzle again, and the symmetry of the
// givens' pattern.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "generator.h"
#include "technique.h"

class QWidget;

class NewPuzzleDialog {
 public:
  explicit NewPuzzleDialog(QWidget* parent = nullptr) : parent_(parent) {}

  // The choices, kept from one use to the next; the seed is asked afresh
  // each time (unset: a new one is drawn).
  mosalix::puzzle::Level Level = mosalix::puzzle::Level::Facile;
  bool Minimal = false;
  std::optional<std::uint64_t> Seed;
  mosalix::puzzle::Symmetry Symmetry = mosalix::puzzle::Symmetry::None;
  // Shown under the choices when not empty: how the last puzzle was made.
  QString LastPuzzle;

  // Shows the dialog modally; true when the user asked for the puzzle.
  bool Execute();

  // When set, Execute calls this instead of showing the dialog.
  static std::function<bool(NewPuzzleDialog& dialog)> scriptHook;

 private:
  QWidget* parent_;
};
