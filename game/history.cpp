/*
 * Computes what differs between two grid states and writes either side of it back. Both values are
 * kept for each difference, so one record serves undo and redo without the full states.
 */
#include "history.h"

namespace mosalix::history {

Change Diff(const GridState& before, const GridState& after) {
  Change change;
  for (int i = 0; i < kCellCount; ++i) {
    // Cells are numbered from 1 and notes from 0: index 0 gives n = 1 here, and Apply takes the 1
    // off again.
    if (before.cells[i] != after.cells[i]) change.cells.push_back({i + 1, before.cells[i], after.cells[i]});
    if (before.notes[i] != after.notes[i]) change.notes.push_back({i, before.notes[i], after.notes[i]});
  }
  if (before.puzzle != after.puzzle) change.puzzle = std::make_unique<std::pair<Cells, Cells>>(before.puzzle, after.puzzle);
  if (before.protect != after.protect) change.protect = std::make_unique<std::pair<bool, bool>>(before.protect, after.protect);
  if (before.struck != after.struck) change.struck = std::make_unique<std::pair<Masks, Masks>>(before.struck, after.struck);
  return change;
}

// Only what the change lists is overwritten, so `state` must be the one the change starts from in
// that direction.
void Apply(const Change& change, bool forward, GridState& state) {
  for (const CellChange& c : change.cells) state.cells[c.n - 1] = forward ? c.after : c.before;
  for (const NoteChange& c : change.notes) state.notes[c.cell] = forward ? c.after : c.before;
  if (change.puzzle) state.puzzle = forward ? change.puzzle->second : change.puzzle->first;
  if (change.protect) state.protect = forward ? change.protect->second : change.protect->first;
  if (change.struck) state.struck = forward ? change.struck->second : change.struck->first;
}

}  // namespace mosalix::history
