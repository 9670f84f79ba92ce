#include <gtest/gtest.h>

#include <set>
#include <ostream>
#include <string>

#include "geometry.h"
#include "symbols.h"

using namespace mosalix;

namespace {

struct SymbolCase {
  char symbol;
  int index;  // 1..36
};

class SymbolTable : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(SymbolTable, IndexAndNumberBothWays) {
  const SymbolCase& t = GetParam();
  EXPECT_EQ(SymbolIndex(std::string(1, t.symbol)), t.index);
  EXPECT_EQ(SymbolIndex(t.symbol), t.index);
  EXPECT_EQ(IndexSymbol(t.index - 1), std::string(1, t.symbol));
  EXPECT_EQ(Symbols[t.index - 1], t.symbol);
}

INSTANTIATE_TEST_SUITE_P(EndsOfDigitsAndLetters, SymbolTable,
                         ::testing::Values(SymbolCase{'0', 1}, SymbolCase{'9', 10}, SymbolCase{'A', 11},
                                           SymbolCase{'Z', 36}),
                         [](const auto& info) { return std::string(1, info.param.symbol); });

TEST(Symbols, EverySymbolRoundTripsThroughIndexAndNumber) {
  ASSERT_EQ(Symbols.size(), 36u);
  for (int i = 1; i <= kSymbolCount; ++i) {
    const char s = Symbols[i - 1];
    EXPECT_TRUE(IsSymbol(s)) << s;
    EXPECT_EQ(SymbolIndex(std::string(1, s) + "XYZ"), i) << "only the first character counts";
    EXPECT_EQ(IndexSymbol(SymbolIndex(std::string(1, s)) - 1), std::string(1, s));
    EXPECT_EQ(IndexSymbolChar(i - 1), s);
  }
}

TEST(Symbols, LowerCaseAndNeighboursAreNotSymbols) {
  for (char ch : std::string("az /:@[`{\x7f") + '\0' + '\x80' + '\xff') EXPECT_FALSE(IsSymbol(ch)) << int(ch);
}

struct CellCase {
  const char* name;
  friend void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }
  int n, row, column, box, position;
};

class CornerAndSeamCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(CornerAndSeamCells, NumberRowColumnBoxPositionAndName) {
  const CellCase& t = GetParam();
  EXPECT_EQ(CellNumber(t.row, t.column), t.n);
  EXPECT_EQ(RowOf(t.n), t.row);
  EXPECT_EQ(ColumnOf(t.n), t.column);
  EXPECT_EQ(BoxOf(t.row, t.column), t.box);
  EXPECT_EQ(BoxOfNumber(t.n), t.box);
  EXPECT_EQ(PositionInBox(t.row, t.column), t.position);
  EXPECT_EQ(BoxRow(t.box, t.position), t.row);
  EXPECT_EQ(BoxColumn(t.box, t.position), t.column);
  EXPECT_EQ(NumberAtBoxPosition(t.box, t.position), t.n);
  EXPECT_EQ(CellName(t.n), t.name);
  EXPECT_EQ(CellNumberFromName(t.name), t.n);
}

INSTANTIATE_TEST_SUITE_P(
    Grid, CornerAndSeamCells,
    ::testing::Values(CellCase{"Edit1", 1, 0, 0, 0, 0}, CellCase{"Edit6", 6, 0, 5, 0, 5},
                      CellCase{"Edit7", 7, 0, 6, 1, 0}, CellCase{"Edit36", 36, 0, 35, 5, 5},
                      CellCase{"Edit37", 37, 1, 0, 0, 6}, CellCase{"Edit216", 216, 5, 35, 5, 35},
                      CellCase{"Edit217", 217, 6, 0, 6, 0}, CellCase{"Edit631", 631, 17, 18, 15, 30},
                      CellCase{"Edit1261", 1261, 35, 0, 30, 30}, CellCase{"Edit1296", 1296, 35, 35, 35, 35}),
    [](const auto& info) { return std::string(info.param.name); });

// Every cell lies in exactly one row, column and box, at one position of its
// box, and each unit has 36 cells.
TEST(Geometry, UnitsPartitionTheGrid) {
  int rowSize[kSide] = {}, columnSize[kSide] = {}, boxSize[kSide] = {};
  std::set<std::pair<int, int>> boxPositions;
  for (int n = 1; n <= kCellCount; ++n) {
    const int r = RowOf(n), c = ColumnOf(n), b = BoxOfNumber(n), p = PositionInBox(r, c);
    ASSERT_EQ(CellNumber(r, c), n);
    ASSERT_GE(b, 0);
    ASSERT_LT(b, kSide);
    ASSERT_EQ(NumberAtBoxPosition(b, p), n) << "n=" << n;
    // Independent statement of the box: its six rows and six columns.
    ASSERT_EQ(r / 6, b / 6);
    ASSERT_EQ(c / 6, b % 6);
    ++rowSize[r];
    ++columnSize[c];
    ++boxSize[b];
    boxPositions.insert({b, p});
  }
  for (int i = 0; i < kSide; ++i) {
    EXPECT_EQ(rowSize[i], 36);
    EXPECT_EQ(columnSize[i], 36);
    EXPECT_EQ(boxSize[i], 36);
  }
  EXPECT_EQ(boxPositions.size(), static_cast<std::size_t>(kCellCount));
}

TEST(CellNames, EveryNameRoundTrips) {
  for (int n = 1; n <= kCellCount; ++n) {
    const std::string name = CellName(n);
    ASSERT_EQ(name, "Edit" + std::to_string(n));
    ASSERT_EQ(CellNumberFromName(name), n);
  }
}

class InvalidCellNames : public ::testing::TestWithParam<const char*> {};

TEST_P(InvalidCellNames, YieldNoCell) { EXPECT_EQ(CellNumberFromName(GetParam()), 0) << GetParam(); }

INSTANTIATE_TEST_SUITE_P(Names, InvalidCellNames,
                         ::testing::Values("", "Edit", "Edit0", "Edit1297", "Edit9999", "Edit12960", "Edit01",
                                           "Edit007", "edit7", "EDIT7", "Edit7a", "Edit-1", "Edit+7", "Edit 7",
                                           "Button1", "Edi7", "xEdit7"));

}  // namespace
