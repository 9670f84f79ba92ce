/*
 * Tallies the filled cells of a grid by symbol, row, column and box, and reduces each tally to its
 * lowest and highest count. SpreadOf takes the symbol tally from GivensPerSymbol and counts the
 * units in a pass of its own; both skip cells by the same IsSymbol test, so each tally adds up to
 * `givens`.
 */
#include "spread.h"

#include <algorithm>
#include <cmath>

#include "symbols.h"
#include "units.h"

namespace mosalix::puzzle {
namespace {

template <typename Counts>
Range RangeOf(const Counts& counts) {
  // These are iterators, dereferenced below, so the container must not be empty.
  const auto [low, high] = std::minmax_element(counts.begin(), counts.end());
  return {*low, *high};
}

}  // namespace

std::array<int, kSymbolCount> GivensPerSymbol(const Cells& givens) {
  std::array<int, kSymbolCount> counts{};
  for (char ch : givens) {
    if (IsSymbol(ch)) ++counts[SymbolIndex(ch) - 1];
  }
  return counts;
}

GivenSpread SpreadOf(const Cells& givens) {
  GivenSpread spread;
  spread.perSymbol = GivensPerSymbol(givens);
  std::array<int, kSide> rows{}, columns{}, boxes{};
  for (int i = 0; i < kCellCount; ++i) {
    if (!IsSymbol(givens[i])) continue;
    ++spread.givens;
    ++rows[CellRow(i)];
    ++columns[CellColumn(i)];
    ++boxes[CellBox(i)];
  }
  spread.symbols = RangeOf(spread.perSymbol);
  spread.rows = RangeOf(rows);
  spread.columns = RangeOf(columns);
  spread.boxes = RangeOf(boxes);
  spread.symbolsWithout = static_cast<int>(std::count(spread.perSymbol.begin(), spread.perSymbol.end(), 0));
  const double mean = spread.givens / static_cast<double>(kSymbolCount);
  double squares = 0;
  // With 72 givens the mean is 2; 18 symbols given once and 18 given three times make a deviation
  // of 1.
  for (int n : spread.perSymbol) squares += (n - mean) * (n - mean);
  spread.symbolDeviation = std::sqrt(squares / kSymbolCount);
  return spread;
}

}  // namespace mosalix::puzzle
