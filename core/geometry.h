// Cell numbering and the geometry of the 36 x 36 grid.
//
// Cell number n is 1..1296, row-major: n = 36 * row + column + 1. Rows,
// columns, boxes and positions within a box are 0..35. Box b covers rows
// (b / 6) * 6 .. +5 and columns (b % 6) * 6 .. +5.
#pragma once

#include <string>
#include <string_view>

namespace mosalix {

inline constexpr int kSide = 36;
inline constexpr int kBoxSide = 6;
inline constexpr int kCellCount = kSide * kSide;

constexpr int CellNumber(int row, int column) { return row * kSide + column + 1; }
constexpr int RowOf(int n) { return (n - 1) / kSide; }
constexpr int ColumnOf(int n) { return (n - 1) % kSide; }
constexpr int BoxOf(int row, int column) { return (row / kBoxSide) * kBoxSide + column / kBoxSide; }
constexpr int BoxOfCell(int n) { return BoxOf(RowOf(n), ColumnOf(n)); }
constexpr int PositionInBox(int row, int column) {
  return (row % kBoxSide) * kBoxSide + column % kBoxSide;
}
constexpr int BoxRow(int box, int position) { return (box / kBoxSide) * kBoxSide + position / kBoxSide; }
constexpr int BoxColumn(int box, int position) { return (box % kBoxSide) * kBoxSide + position % kBoxSide; }
constexpr int CellOfBoxPosition(int box, int position) {
  return CellNumber(BoxRow(box, position), BoxColumn(box, position));
}

// "Edit" followed by n in decimal, no leading zeros: the name of cell n's control.
std::string CellName(int n);

// The cell number carried by a cell's name: the decimal text from its fifth
// character on. Returns 0 when the name is not "Edit" + a number 1..1296.
int CellNumberFromName(std::string_view name);

}  // namespace mosalix
