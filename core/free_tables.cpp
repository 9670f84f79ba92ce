#include "free_tables.h"

#include "geometry.h"
#include "symbols.h"

namespace mosalix {

FreeTable RowFree;
FreeTable ColFree;
FreeTable BoxFree;

void BuildFreeTables(const CellTexts& cells) {
  for (int i = 0; i < kSide; ++i) {
    RowFree[i].assign(Symbols);
    ColFree[i].assign(Symbols);
    BoxFree[i].assign(Symbols);
  }
  for (int r = 0; r < kSide; ++r) {
    for (int c = 0; c < kSide; ++c) {
      const char ch = cells.ReadCellText(CellNumber(r, c));
      if (ch == '\0' || !IsSymbol(ch)) continue;
      BlankPlaced(r, c, ch);
    }
  }
}

std::string CommonFree(const std::string& row, const std::string& column, const std::string& box) {
  // Gathered on the stack first and the result made in one go: a short
  // candidate string then fits the string's own small buffer and takes no
  // heap block, a long one takes a single block.
  char common[kSymbolCount];
  std::size_t count = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(kSymbolCount); ++i) {
    const char ch = row[i];
    if (ch != ' ' && ch == column[i] && column[i] == box[i]) common[count++] = ch;
  }
  return std::string(common, count);
}

std::string CellCandidates(int n) {
  const int r = RowOf(n);
  const int c = ColumnOf(n);
  return CommonFree(RowFree[r], ColFree[c], BoxFree[BoxOf(r, c)]);
}

void BlankPlaced(int row, int column, char symbol) {
  const std::size_t k = static_cast<std::size_t>(SymbolIndex(symbol) - 1);
  RowFree[row][k] = ' ';
  ColFree[column][k] = ' ';
  BoxFree[BoxOf(row, column)][k] = ' ';
}

}  // namespace mosalix
