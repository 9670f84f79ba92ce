/*
 * Reduces two grid states to what differs between them, and lets a step ignore the redo that its
 * own push triggers, because the grid already shows that change.
 */
#include "History.h"

namespace mosalix::history {

Change Diff(const GridState& before, const GridState& after) {
  Change change;
  for (int i = 0; i < kCellCount; ++i) {
    // Cell numbers start at 1: index 0 is recorded as cell 1.
    if (before.cells[i] != after.cells[i]) change.cells.push_back({i + 1, before.cells[i], after.cells[i]});
  }
  if (before.puzzle != after.puzzle)
    change.puzzle = std::make_unique<std::pair<puzzle::Cells, puzzle::Cells>>(before.puzzle, after.puzzle);
  if (before.struck != after.struck)
    change.struck = std::make_unique<std::pair<puzzle::Struck, puzzle::Struck>>(before.struck, after.struck);
  return change;
}

void GridStep::redo() {
  if (made_) {
    made_ = false;
    return;
  }
  apply_(change_, true);
}

}  // namespace mosalix::history
