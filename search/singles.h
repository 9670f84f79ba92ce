// The fast path: naked and hidden singles on the candidate masks of the
// cells, to a fixpoint. Most puzzles made for people end here, solved; for
// the others the fixpoint is where the complete search starts.
#pragma once

#include <array>
#include <cstdint>

#include "search.h"
#include "units.h"

namespace mosalix::search {

struct SinglesGrid {
  // Per cell: bit s set while symbol s is still possible there; a placed
  // cell keeps exactly its symbol's bit.
  std::array<Mask, kCellCount> candidates;
  // Per cell: its symbol number once placed, -1 while open.
  std::array<std::int8_t, kCellCount> placed;
  int open = 0;  // cells not placed yet
};

enum class SinglesResult { Contradiction, Solved, Stuck };

// Places the givens and then every naked single (a cell with one candidate)
// and hidden single (a symbol with one possible cell in a row, column or
// box) until none is left. Contradiction: a cell or a unit ran out of room
// (the givens have no solution); Solved: every cell placed (the one
// solution); Stuck: open cells remain. The givens hold symbols or '\0' only.
SinglesResult PlaceSingles(const Cells& givens, SinglesGrid& grid);

}  // namespace mosalix::search
