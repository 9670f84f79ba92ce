// The full valid grid made by formula that many tests build on: row r is the
// alphabet shifted by 6r + r/6, which keeps rows, columns and boxes free of
// repeats.
#pragma once

#include "symbols.h"
#include "units.h"

namespace mosalix::testing {

// The symbol number and the symbol of cell (r, c) in the formula grid.
constexpr int FormulaSymbolNumber(int r, int c) { return (r * 6 + r / 6 + c) % kSymbolCount; }
constexpr char FormulaSymbol(int r, int c) { return IndexSymbolChar(FormulaSymbolNumber(r, c)); }

// The formula grid, [cell index].
inline Cells FormulaCells() {
  Cells cells{};
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) cells[static_cast<std::size_t>(CellAt(r, c))] = FormulaSymbol(r, c);
  return cells;
}

}  // namespace mosalix::testing
