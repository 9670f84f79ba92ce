// The geometry of the 36 x 36 grid, in the one numbering the engine uses.
//
// Cells are indexed 0..1295 row-major: cell = 36 * row + column. Rows,
// columns and boxes are 0..35; box b covers rows (b / 6) * 6 .. + 5 and
// columns (b % 6) * 6 .. + 5, so boxes are numbered row-major too.
//
// Units are numbered 0..107: rows 0..35, then columns 36..71, then boxes
// 72..107; unit = 36 * kind + index, the kind being UnitKind (0 row, 1
// column, 2 box) and the index the row's, column's or box's own number.
//
// The position of a cell in a unit, 0..35, is its column in a row, its row
// in a column, and (row % 6) * 6 + column % 6 in a box (the box read row by
// row): in every unit the cells come in increasing index order with their
// position. A mask over a unit (bits.h) has bit p for its cell at position p.
//
// The peers of a cell are the 95 other cells of its row, column and box.
//
// The window, its interfaces and the grid files count cells from 1 instead:
// cell number n = index + 1 (geometry.h converts, at those edges only).
#pragma once

#include <array>
#include <cstdint>

#include "bits.h"
#include "symbols.h"

namespace mosalix {

inline constexpr int kSide = 36;     // cells of a row, column or box; symbols
inline constexpr int kBoxSide = 6;   // rows (or columns) of a box
inline constexpr int kCellCount = kSide * kSide;
inline constexpr int kUnitKindCount = 3;
inline constexpr int kUnitCount = kUnitKindCount * kSide;
// The row's, column's and box's other cells, less the 2 x 5 that the box
// shares with the row and with the column.
inline constexpr int kPeerCount = 3 * (kSide - 1) - 2 * (kBoxSide - 1);
// Every symbol of a cell, or every position of a unit.
inline constexpr Mask kFullMask = (Mask{1} << kSide) - 1;
static_assert(kSymbolCount == kSide, "a unit holds every symbol once");

// A whole grid as texts, [cell]: a symbol, or '\0' for an empty cell.
using Cells = std::array<char, kCellCount>;
// Throws std::invalid_argument (a French message) when a cell of `cells`
// holds a byte that is neither '\0' nor a symbol.
void CheckCells(const Cells& cells);

// ---------------------------------------------------------------------------
// Cells by row and column.

constexpr int CellAt(int row, int column) { return row * kSide + column; }
constexpr int CellRow(int cell) { return cell / kSide; }
constexpr int CellColumn(int cell) { return cell % kSide; }
constexpr int BoxOf(int row, int column) { return (row / kBoxSide) * kBoxSide + column / kBoxSide; }
constexpr int CellBox(int cell) { return BoxOf(CellRow(cell), CellColumn(cell)); }
constexpr int PositionInBox(int row, int column) { return (row % kBoxSide) * kBoxSide + column % kBoxSide; }
// The row and the column of the cell at `position` in box `box`.
constexpr int BoxRow(int box, int position) { return (box / kBoxSide) * kBoxSide + position / kBoxSide; }
constexpr int BoxColumn(int box, int position) { return (box % kBoxSide) * kBoxSide + position % kBoxSide; }

// ---------------------------------------------------------------------------
// Units.

enum class UnitKind { Row, Column, Box };
inline constexpr UnitKind kUnitKinds[kUnitKindCount] = {UnitKind::Row, UnitKind::Column, UnitKind::Box};

constexpr int UnitOf(UnitKind kind, int index) { return static_cast<int>(kind) * kSide + index; }
constexpr UnitKind KindOf(int unit) { return static_cast<UnitKind>(unit / kSide); }
// The row's, column's or box's own number, 0..35.
constexpr int IndexInKind(int unit) { return unit % kSide; }

// The unit of `kind` that holds `cell`, and the cell's position in it.
constexpr int CellUnit(int cell, UnitKind kind) {
  switch (kind) {
    case UnitKind::Row: return UnitOf(kind, CellRow(cell));
    case UnitKind::Column: return UnitOf(kind, CellColumn(cell));
    case UnitKind::Box: break;
  }
  return UnitOf(UnitKind::Box, CellBox(cell));
}
constexpr int CellPosition(int cell, UnitKind kind) {
  switch (kind) {
    case UnitKind::Row: return CellColumn(cell);
    case UnitKind::Column: return CellRow(cell);
    case UnitKind::Box: break;
  }
  return PositionInBox(CellRow(cell), CellColumn(cell));
}
// The cell at `position` of `unit`.
constexpr int UnitCellAt(int unit, int position) {
  const int index = IndexInKind(unit);
  switch (KindOf(unit)) {
    case UnitKind::Row: return CellAt(index, position);
    case UnitKind::Column: return CellAt(position, index);
    case UnitKind::Box: break;
  }
  return CellAt(BoxRow(index, position), BoxColumn(index, position));
}

// The same facts as tables, computed at compile time, for the loops that
// look them up by the million: indexed by kind k = static_cast<int>(UnitKind).
struct UnitTables {
  std::array<std::array<std::int16_t, kSide>, kUnitCount> cells{};                // [unit][position]: cell
  std::array<std::array<std::uint8_t, kUnitKindCount>, kCellCount> units{};       // [cell][k]: its unit
  std::array<std::array<std::uint8_t, kUnitKindCount>, kCellCount> positions{};   // [cell][k]: its position there
  std::array<std::array<std::int16_t, kPeerCount>, kCellCount> peers{};           // [cell]: its peers

  constexpr UnitTables() {
    for (int cell = 0; cell < kCellCount; ++cell) {
      for (int k = 0; k < kUnitKindCount; ++k) {
        const int unit = CellUnit(cell, kUnitKinds[k]), position = CellPosition(cell, kUnitKinds[k]);
        units[cell][k] = static_cast<std::uint8_t>(unit);
        positions[cell][k] = static_cast<std::uint8_t>(position);
        cells[unit][position] = static_cast<std::int16_t>(cell);
      }
    }
    // Peers: the row, then the column, then the box less what they covered.
    for (int cell = 0; cell < kCellCount; ++cell) {
      const int row = CellRow(cell), column = CellColumn(cell);
      int n = 0;
      for (int c = 0; c < kSide; ++c) {
        if (c != column) peers[cell][n++] = static_cast<std::int16_t>(CellAt(row, c));
      }
      for (int r = 0; r < kSide; ++r) {
        if (r != row) peers[cell][n++] = static_cast<std::int16_t>(CellAt(r, column));
      }
      const int box = CellBox(cell);
      for (int p = 0; p < kSide; ++p) {
        const int r = BoxRow(box, p), c = BoxColumn(box, p);
        if (r != row && c != column) peers[cell][n++] = static_cast<std::int16_t>(CellAt(r, c));
      }
    }
  }
};
extern const UnitTables kUnitTables;

// Table look-ups: the cells of a unit by position; a cell's three units and
// its position in each, in kind order; its peers.
inline int UnitCell(int unit, int position) { return kUnitTables.cells[unit][position]; }
inline const std::array<std::int16_t, kSide>& UnitCells(int unit) { return kUnitTables.cells[unit]; }
inline const std::array<std::uint8_t, kUnitKindCount>& CellUnits(int cell) { return kUnitTables.units[cell]; }
inline const std::array<std::uint8_t, kUnitKindCount>& CellPositions(int cell) { return kUnitTables.positions[cell]; }
inline const std::array<std::int16_t, kPeerCount>& CellPeers(int cell) { return kUnitTables.peers[cell]; }
// Whether cells a and b lie in one row, column or box (true for a == b).
inline bool ShareUnit(int a, int b) {
  const auto& ua = CellUnits(a);
  const auto& ub = CellUnits(b);
  return ua[0] == ub[0] || ua[1] == ub[1] || ua[2] == ub[2];
}

// ---------------------------------------------------------------------------
// Boxes and lines (rows and columns) that cross, for locked candidates: they
// share 6 cells. Seen from the box, these are one of its rows or columns;
// seen from the line, one of its six segments of 6 positions, segment k
// (positions 6k .. 6k + 5) crossing the k-th box along it.

// The row and the column, within its box, of the cell at `position` of a box.
constexpr int RowInBox(int position) { return position / kBoxSide; }
constexpr int ColumnInBox(int position) { return position % kBoxSide; }
// Positions of row i (column j) of a box.
constexpr Mask BoxRowMask(int i) { return Mask{0x3F} << (kBoxSide * i); }
constexpr Mask BoxColumnMask(int j) { return Mask{0x041041041} << j; }
// Positions of segment k of a line, and the segment of a position.
constexpr Mask SegmentMask(int k) { return Mask{0x3F} << (kBoxSide * k); }
constexpr int SegmentOf(int position) { return position / kBoxSide; }

// For row or column `index` (`line` being UnitKind::Row or Column): the box
// it crosses at segment k, its cells as positions of such a box, and the
// segment where it crosses box `box`.
constexpr int BoxAtSegment(UnitKind line, int index, int k) {
  return line == UnitKind::Row ? BoxOf(index, kBoxSide * k) : BoxOf(kBoxSide * k, index);
}
constexpr Mask LineInBox(UnitKind line, int index) {
  return line == UnitKind::Row ? BoxRowMask(index % kBoxSide) : BoxColumnMask(index % kBoxSide);
}
constexpr int SegmentAtBox(UnitKind line, int box) { return line == UnitKind::Row ? box % kBoxSide : box / kBoxSide; }

}  // namespace mosalix
