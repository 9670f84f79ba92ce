/*
 * Loads the givens onto a singles board, propagates to the fixpoint and copies the result into the
 * caller's grid.
 */
#include "singles.h"

namespace mosalix::search {

template class SinglesBoard<Singles>;

SinglesResult PlaceSingles(const Cells& givens, SinglesGrid& grid) {
  Singles board;
  board.Load(givens);
  int naked = 0, hidden = 0;
  board.PlaceSingles(naked, hidden);
  // Tested before the count of empty cells, since a full grid with a duplicate has none yet is
  // broken; `grid` is then left unwritten.
  if (board.Broken()) return SinglesResult::Contradiction;
  for (int i = 0; i < kCellCount; ++i) {
    const int s = board.Value(i);
    grid.placed[i] = static_cast<std::int8_t>(s);
    // The board keeps mask 0 for a filled cell, so its symbol's bit is put back here.
    grid.candidates[i] = s >= 0 ? Bit(s) : board.Candidates(i);
  }
  grid.open = board.EmptyCells();
  return grid.open == 0 ? SinglesResult::Solved : SinglesResult::Stuck;
}

}  // namespace mosalix::search
