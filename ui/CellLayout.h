// Where the cells lie in the window's client area: 17 x 16 pixels each, 19
// pixels apart across and 18 down, with 2 more pixels between boxes.
#pragma once

#include <QRect>

#include "geometry.h"

namespace cell_layout {

constexpr int kCellWidth = 17;
constexpr int kCellHeight = 16;

constexpr int CellLeft(int column) { return 2 + 19 * column + 2 * (column / mosalix::kBoxSide); }
constexpr int CellTop(int row) { return 2 + 18 * row + 2 * (row / mosalix::kBoxSide); }

// The rectangle of cell n (1..1296) in the client area.
inline QRect CellRect(int n) {
  const int cell = mosalix::CellIndexOf(n);
  return QRect(CellLeft(mosalix::CellColumn(cell)), CellTop(mosalix::CellRow(cell)), kCellWidth, kCellHeight);
}

}  // namespace cell_layout
