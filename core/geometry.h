// Cell numbers: the 1-based numbering of the window, its interfaces
// (grid_access.h) and the grid files, and the names of the window's cells.
//
// Cell number n is 1..1296, row-major: n = 36 * row + column + 1, that is
// the engine's cell index (units.h) + 1. Code that talks to the window or
// reads a file converts here and works on indices inside.
#pragma once

#include <string>
#include <string_view>

#include "units.h"

namespace mosalix {

constexpr int CellNumberOf(int cell) { return cell + 1; }
constexpr int CellIndexOf(int n) { return n - 1; }

constexpr int CellNumber(int row, int column) { return CellNumberOf(CellAt(row, column)); }
constexpr int RowOf(int n) { return CellRow(CellIndexOf(n)); }
constexpr int ColumnOf(int n) { return CellColumn(CellIndexOf(n)); }
constexpr int BoxOfNumber(int n) { return CellBox(CellIndexOf(n)); }
// The number of the cell at `position` of box `box` (0..35 both).
constexpr int NumberAtBoxPosition(int box, int position) {
  return CellNumber(BoxRow(box, position), BoxColumn(box, position));
}

// "Edit" followed by n in decimal, no leading zeros: the name of cell n's control.
std::string CellName(int n);

// The cell number carried by a cell's name: the decimal text from its fifth
// character on. Returns 0 when the name is not "Edit" + a number 1..1296.
int CellNumberFromName(std::string_view name);

}  // namespace mosalix
