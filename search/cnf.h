// A plain DIMACS CNF encoding of a grid, for cross-checks with general SAT
// solvers (the tests and the bench hand it to the `cadical` program).
//
// Variable (cell n, symbol number s) is (n - 1) * 36 + s + 1, 1..46656: true
// when cell n holds symbol s. The clauses, in this order:
// - per cell: at least one symbol, then every pair of symbols at most one;
// - per row, column and box (in that order, units 0..35) and per symbol: at
//   least one cell, then every pair of cells at most one;
// - per given, a unit clause;
// - then the extra clauses given by the caller (blocking clauses).
//
// The pruned form is the same formula after what the givens settle at once:
// only the candidates of empty cells (symbols no given of the cell's row,
// column or box holds) appear, in the exactly-one constraints of the empty
// cells and of the symbols each unit still lacks; the givens stay as unit
// clauses. It is what a careful user of a SAT solver would hand over, and it
// is read in a fraction of the plain file's time.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

#include "search.h"

namespace mosalix::search {

inline constexpr int kCnfVariables = kCellCount * kSymbolCount;

// Cell n (1..1296), symbol number s (0..35).
constexpr int CnfVariable(int n, int s) { return (n - 1) * kSymbolCount + s + 1; }

using Clause = std::vector<int>;  // DIMACS literals: v or -v

enum class CnfForm { Plain, Pruned };

// The whole file's text, header "p cnf 46656 <clauses>" first. Throws
// std::invalid_argument when a cell holds a byte that is neither '\0' nor a symbol.
std::string DimacsCnf(const Cells& givens, const std::vector<Clause>& extra = {}, CnfForm form = CnfForm::Plain);

// The number of clauses of DimacsCnf(givens, {}, form), counted without writing them.
long CnfClauses(const Cells& givens, CnfForm form);

// The clauses of DimacsCnf(givens, {}, form), literal by literal, each
// clause ended by a 0, as a SAT library's add() takes them. Throws as DimacsCnf.
void AddCnf(const Cells& givens, CnfForm form, const std::function<void(int)>& add);

// The literals of a SAT solver's "v" lines (the terminating 0 not included);
// lines of any other kind are skipped.
std::vector<int> ParseDimacsModel(std::string_view solverOutput);

// The grid a model describes: a given cell keeps its given; every other cell
// gets the one symbol, among those no given of its row, column or box holds,
// whose variable is true. Empty when such a cell has no true variable or more
// than one, or a literal is out of range.
std::optional<Cells> DecodeModel(const std::vector<int>& literals, const Cells& givens = {});

// The clause that excludes `solution` and nothing that keeps the givens: at
// least one non-given cell holds another symbol.
Clause BlockingClause(const Cells& givens, const Cells& solution);

}  // namespace mosalix::search
