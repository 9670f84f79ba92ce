// Grids for the rating's and the generator's tests: grid files, a full grid
// made by formula, and the solution run on a grid held in memory.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>

#include "geometry.h"
#include "gridfile.h"
#include "memory_grid.h"
#include "search.h"
#include "solver.h"
#include "symbols.h"

namespace mosalix::puzzle::testing {

using Cells = search::Cells;

// A grid file of this folder's grids/ ("moyen-1.sdk") or of the repository's
// tests/grids/ ("bench36/unique-1.sdk"), or at an absolute path.
inline Cells LoadGrid(const std::string& name) {
  const std::string here = name.front() == '/' ? name : std::string(PUZZLE_TEST_GRIDS) + "/" + name;
  const std::string shared = std::string(SHARED_TEST_GRIDS) + "/" + name;
  gridfile::GridTexts texts{};
  gridfile::LoadResult loaded = gridfile::ReadGridFile(here, texts);
  if (loaded.status == gridfile::LoadStatus::OpenFailed) loaded = gridfile::ReadGridFile(shared, texts);
  if (loaded.status != gridfile::LoadStatus::Complete) throw std::runtime_error(loaded.message);
  return texts;
}

inline char& At(Cells& cells, int row, int column) { return cells[static_cast<std::size_t>(row * kSide + column)]; }

// A full valid grid: row r is the alphabet shifted by 6r + r/6.
inline Cells FormulaGrid() {
  Cells cells{};
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) At(cells, r, c) = IndexSymbolChar((r * 6 + r / 6 + c) % kSymbolCount);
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
