// The free-symbol tables and the candidates of a cell.
//
// A free-symbol string is 36 characters long: position i (1-based) holds
// symbol i while the unit lacks it and a space once the unit holds it.
#pragma once

#include <array>
#include <string>

#include "grid_access.h"
#include "units.h"

namespace mosalix {

using FreeTable = std::array<std::string, kSide>;

// One table per kind of unit, shared by the whole process. Empty strings until
// the first BuildFreeTables; from then on every string is exactly 36
// characters, each either its own symbol or a space.
extern FreeTable RowFree;  // indexed by row 0..35
extern FreeTable ColFree;  // indexed by column 0..35
extern FreeTable BoxFree;  // indexed by box 0..35

// Refills all 108 strings from the cells' texts. A text that is not one of the
// 36 symbols is skipped: it never addresses a position. Allocation-free once
// the strings have their 36 characters.
void BuildFreeTables(const CellTexts& cells);

// The symbols free in all three strings, in alphabet order (0 to 36 of them).
std::string CommonFree(const std::string& row, const std::string& column, const std::string& box);

// The candidate string of cell n from the current tables.
std::string CellCandidates(int n);

// Sets position SymbolIndex(symbol) of the row's, column's and box's strings to
// a space, in that order: the tables then count `symbol` as placed in the cell.
void BlankPlaced(int row, int column, char symbol);

}  // namespace mosalix
