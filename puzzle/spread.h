// How the givens of a puzzle are spread: their number per symbol, per row,
// per column and per box. A puzzle a person likes to look at has givens of
// every symbol, in about equal numbers, and none of its units crowded while
// another is bare.
#pragma once

#include <array>

#include "rating.h"
#include "symbols.h"

namespace mosalix::puzzle {

struct Range {
  int min = 0;
  int max = 0;
};

struct GivenSpread {
  int givens = 0;
  std::array<int, kSymbolCount> perSymbol{};  // by symbol number 0..35
  Range symbols, rows, columns, boxes;
  int symbolsWithout = 0;  // symbols without a given
  // The standard deviation of perSymbol (over the 36 symbols, not a sample's).
  double symbolDeviation = 0;
};

// The givens of each symbol (by symbol number 0..35) in `givens` ('\0' for
// an empty cell, else a symbol).
std::array<int, kSymbolCount> GivensPerSymbol(const Cells& givens);
// The spread of `givens` ('\0' for an empty cell, else a symbol).
GivenSpread SpreadOf(const Cells& givens);

}  // namespace mosalix::puzzle
