// The grid's history as differences: every change the window records is the
// difference between the game before and after it, which undo and redo put
// back. Qt's undo stack (ui/History.h) holds these; the diffs themselves are
// plain data.
#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "game_state.h"

namespace mosalix::history {

// What a step gives back of one cell: its text ('\0' when empty), its
// background and its symbol colour (0xAARRGGBB as the cells hold them).
struct CellState {
  char text = '\0';
  std::uint32_t background = 0;
  std::uint32_t symbol = 0;
  bool operator==(const CellState& o) const {
    return text == o.text && background == o.background && symbol == o.symbol;
  }
  bool operator!=(const CellState& o) const { return !(*this == o); }
};

using Masks = game::CellMasks;

// Everything a step can change: the cells; the puzzle they were made or
// opened with (all '\0' when there is none) and whether its givens are
// protected; the candidates struck by the hints applied since a cell was
// last emptied or changed; the notes.
struct GridState {
  std::array<CellState, kCellCount> cells{};  // [index]
  Cells puzzle{};
  bool protect = false;
  Masks struck{};
  Masks notes{};
};

struct CellChange {
  int n = 0;  // 1..1296
  CellState before, after;
};

// A change of one cell's notes.
struct NoteChange {
  int cell = 0;  // 0..1295
  Mask before = 0, after = 0;
};

// The difference between two states: the cells and notes that differ, and
// the puzzle and the struck candidates when they do (kept apart, so that the
// step of a typed symbol stays small).
struct Change {
  std::vector<CellChange> cells;
  std::vector<NoteChange> notes;
  std::unique_ptr<std::pair<Cells, Cells>> puzzle;  // before, after
  std::unique_ptr<std::pair<bool, bool>> protect;   // before, after
  std::unique_ptr<std::pair<Masks, Masks>> struck;
  bool Empty() const { return cells.empty() && notes.empty() && !puzzle && !protect && !struck; }
};
Change Diff(const GridState& before, const GridState& after);

// `state` as `change` leaves it (forward) or as it found it (backward).
void Apply(const Change& change, bool forward, GridState& state);

}  // namespace mosalix::history
