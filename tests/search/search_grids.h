// Grids for the solver's tests: the bench grids and sample grids kept with the
// tests, and small hand-made grids built on a full grid made by formula.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>

#include "geometry.h"
#include "gridfile.h"
#include "search.h"
#include "symbols.h"
#include "../support/formula_grid.h"

namespace mosalix::search::testing {

// The grid file `name` (e.g. "bench36/unique-1.sdk") of the tests' grid folder.
inline Cells LoadGrid(const std::string& name) {
  gridfile::GridTexts texts{};
  const std::string path = std::string(MOSALIX_TEST_GRID_DIR) + "/" + name;
  const gridfile::LoadResult loaded = gridfile::ReadGridFile(path, texts);
  if (loaded.status != gridfile::LoadStatus::Complete) throw std::runtime_error(loaded.message);
  Cells cells{};
  std::copy(texts.begin(), texts.end(), cells.begin());
  return cells;
}

inline char& At(Cells& cells, int row, int column) { return cells[static_cast<std::size_t>(row * kSide + column)]; }
inline char At(const Cells& cells, int row, int column) { return cells[static_cast<std::size_t>(row * kSide + column)]; }

// A full valid grid (formula_grid.h).
inline Cells FormulaGrid() { return mosalix::testing::FormulaCells(); }

// The formula grid's cells (0,0)=0, (0,18)=I, (3,0)=I, (3,18)=0 form a
// rectangle over two boxes whose two symbols can be swapped: without them the
// grid has exactly two solutions.
inline Cells WithoutRectangle() {
  Cells cells = FormulaGrid();
  At(cells, 0, 0) = At(cells, 0, 18) = At(cells, 3, 0) = At(cells, 3, 18) = '\0';
  return cells;
}

// Row 0 holds every symbol but '0', whose only free cell (0,0) sees a '0'
// down its column: no conflict among the givens, and no solution.
inline Cells NoCandidateGrid() {
  Cells cells{};
  for (int c = 1; c < kSide; ++c) At(cells, 0, c) = IndexSymbolChar(c);
  At(cells, 6, 0) = '0';
  return cells;
}

// A grid whose refutation is a pigeonhole: the twelve cells of box 1 in rows
// 1 and 2 can only take the ten symbols 0..9 (the rest of both rows holds
// A..Z), which no resolution-based search sees quickly. It keeps the solver
// busy for minutes.
inline Cells PigeonholeGrid() {
  Cells cells{};
  const std::string big = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // 26 symbols for 30 cells
  for (int i = 0; i < 30; ++i) {
    const int j = (i + 6) % 30;  // row 2 shifted by one box: no box holds a symbol twice
    At(cells, 0, 6 + i) = i < 26 ? big[static_cast<std::size_t>(i)] : '\0';
    At(cells, 1, 6 + i) = j < 26 ? big[static_cast<std::size_t>(j)] : '\0';
  }
  return cells;
}

// `grid` with the given of cell n (1..1296) changed to `symbol`.
inline Cells Changed(Cells grid, int n, char symbol) {
  grid[static_cast<std::size_t>(n - 1)] = symbol;
  return grid;
}

inline int Givens(const Cells& cells) {
  return static_cast<int>(std::count_if(cells.begin(), cells.end(), [](char ch) { return ch != '\0'; }));
}

}  // namespace mosalix::search::testing
