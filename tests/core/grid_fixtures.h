// Grids for the tests of the grid model and the solver: the sample grid files,
// a full valid grid made by formula, and an oracle that counts candidates by
// looking at the cells themselves rather than at the free tables.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "geometry.h"
#include "memory_grid.h"
#include "symbols.h"
#include "../support/formula_grid.h"

namespace mosalix::testing {

// The sample grid `name` (e.g. "singles-685.sdk") from the tests' grid folder.
inline MemoryGrid LoadSampleGrid(const std::string& name) {
  const std::string path = std::string(MOSALIX_TEST_GRID_DIR) + "/" + name;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return MemoryGrid::FromText(text.str());
}

// The formula grid (formula_grid.h) in a grid held in memory.
inline MemoryGrid FormulaGrid() {
  MemoryGrid grid;
  const Cells cells = FormulaCells();
  for (int cell = 0; cell < kCellCount; ++cell) grid.WriteCellText(CellNumberOf(cell), cells[static_cast<std::size_t>(cell)]);
  return grid;
}

// Cell of unit `u` at position `i`: kind 0 = row, 1 = column, 2 = box.
inline int UnitCellOf(int kind, int u, int i) {
  if (kind == 0) return CellNumber(u, i);
  if (kind == 1) return CellNumber(i, u);
  return CellNumber((u / 6) * 6 + i / 6, (u % 6) * 6 + i % 6);
}

// Empty when every cell holds a symbol and no unit holds one twice; otherwise
// a description of the first fault.
inline std::string ValidityFault(const CellTexts& grid, bool mustBeFull) {
  static const char* const kinds[] = {"row", "column", "box"};
  for (int kind = 0; kind < 3; ++kind) {
    for (int u = 0; u < kSide; ++u) {
      bool seen[kSymbolCount] = {};
      for (int i = 0; i < kSide; ++i) {
        const char ch = grid.ReadCellText(UnitCellOf(kind, u, i));
        if (ch == '\0') {
          if (mustBeFull) return std::string(kinds[kind]) + " " + std::to_string(u) + " has an empty cell";
          continue;
        }
        if (!IsSymbol(ch)) return std::string(kinds[kind]) + " " + std::to_string(u) + " holds a non-symbol";
        bool& s = seen[SymbolIndex(ch) - 1];
        if (s) return std::string(kinds[kind]) + " " + std::to_string(u) + " holds " + ch + " twice";
        s = true;
      }
    }
  }
  return {};
}

// The symbols that no cell of n's row, column or box holds, in alphabet order,
// found by reading the cells.
inline std::string OracleCandidates(const CellTexts& grid, int n) {
  const int r = RowOf(n), c = ColumnOf(n), b = BoxOfNumber(n);
  std::string result;
  for (char s : Symbols) {
    bool held = false;
    for (int i = 0; i < kSide && !held; ++i) {
      held = grid.ReadCellText(CellNumber(r, i)) == s || grid.ReadCellText(CellNumber(i, c)) == s ||
             grid.ReadCellText(UnitCellOf(2, b, i)) == s;
    }
    if (!held) result.push_back(s);
  }
  return result;
}

}  // namespace mosalix::testing
