// Grids for the tests of the rating, the generator and the steps: grid files,
// a full grid made by formula, small grids of known verdict, generated
// puzzles, and the solution run on a grid held in memory.
#pragma once

#include <algorithm>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "generator.h"
#include "geometry.h"
#include "gridfile.h"
#include "memory_grid.h"
#include "search.h"
#include "solver.h"
#include "symbols.h"
#include "../support/formula_grid.h"

namespace mosalix::puzzle::testing {

using Cells = search::Cells;

// A grid file of this folder's grids/ ("moyen-1.sdk") or of the repository's
// tests/grids/ ("bench36/unique-1.sdk"), or at an absolute path.
inline Cells LoadGrid(const std::string& name) {
  const std::string here = name.front() == '/' ? name : std::string(PUZZLE_TEST_GRIDS) + "/" + name;
  const std::string shared = std::string(MOSALIX_TEST_GRID_DIR) + "/" + name;
  gridfile::GridTexts texts{};
  gridfile::LoadResult loaded = gridfile::ReadGridFile(here, texts);
  if (loaded.status == gridfile::LoadStatus::OpenFailed) loaded = gridfile::ReadGridFile(shared, texts);
  if (loaded.status != gridfile::LoadStatus::Complete) throw std::runtime_error(loaded.message);
  return texts;
}

inline char& At(Cells& cells, int row, int column) { return cells[static_cast<std::size_t>(row * kSide + column)]; }

// A full valid grid (formula_grid.h).
inline Cells FormulaGrid() { return mosalix::testing::FormulaCells(); }

// The formula grid's cells (0,0)=0, (0,18)=I, (3,0)=I, (3,18)=0 form a
// rectangle over two boxes whose symbols can be swapped: two solutions.
inline Cells WithoutRectangle() {
  Cells cells = FormulaGrid();
  At(cells, 0, 0) = At(cells, 0, 18) = At(cells, 3, 0) = At(cells, 3, 18) = '\0';
  return cells;
}

// Row 0 holds every symbol but '0', whose one free cell (0,0) sees a '0' down
// its column: no conflict, no solution.
inline Cells NoPlaceForZero() {
  Cells cells{};
  for (int c = 1; c < kSide; ++c) At(cells, 0, c) = IndexSymbolChar(c);
  At(cells, 6, 0) = '0';
  return cells;
}

// The formula grid with a third of its cells emptied and one given of row 4
// changed into a copy of another given of the row.
inline Cells TwoEqualGivensInRow4() {
  Cells cells = FormulaGrid();
  for (int i = 0; i < kCellCount; i += 3) cells[static_cast<std::size_t>(i)] = '\0';
  At(cells, 4, 7) = At(cells, 4, 8);
  return cells;
}

inline int Givens(const Cells& cells) {
  return static_cast<int>(std::count_if(cells.begin(), cells.end(), [](char ch) { return ch != '\0'; }));
}

// The window's solution run with the start-up switches (T0 off, T1 to T4 on),
// on the grid in memory, as "sdk36 run" makes it: the cells it leaves.
inline Cells AfterSolutionRun(const Cells& givens) {
  MemoryGrid grid;
  gridfile::FillCells(givens, grid);
  SolutionRun(grid);
  Cells after{};
  for (int n = 1; n <= kCellCount; ++n) after[static_cast<std::size_t>(n - 1)] = grid.ReadCellText(n);
  return after;
}

// A grid for a table of parameterised tests, made when the test runs.
struct NamedGrid {
  const char* name;
  std::function<Cells()> grid;
  friend void PrintTo(const NamedGrid& g, std::ostream* os) { *os << g.name; }
};

// The givens of the puzzle generated from `seed` at `level`.
inline Cells Generated(Level level, std::uint64_t seed) {
  GenerateOptions options;
  options.level = level;
  options.seed = seed;
  return Generate(options)->givens;
}

// Whether every row, column and box holds at least one given.
inline bool EveryUnitHasAGiven(const Cells& cells) {
  int rows[kSide] = {}, columns[kSide] = {}, boxes[kSide] = {};
  for (int i = 0; i < kCellCount; ++i) {
    if (cells[static_cast<std::size_t>(i)] == '\0') continue;
    ++rows[i / kSide];
    ++columns[i % kSide];
    ++boxes[BoxOf(i / kSide, i % kSide)];
  }
  for (int k = 0; k < kSide; ++k) {
    if (rows[k] == 0 || columns[k] == 0 || boxes[k] == 0) return false;
  }
  return true;
}

}  // namespace mosalix::puzzle::testing
