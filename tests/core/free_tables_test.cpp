#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "free_tables.h"
#include "grid_fixtures.h"
#include "memory_grid.h"
#include "symbols.h"

using namespace mosalix;
using mosalix::testing::FormulaGrid;
using mosalix::testing::LoadSampleGrid;
using mosalix::testing::OracleCandidates;
using mosalix::testing::ValidityFault;

namespace {

const std::string kAlphabet(Symbols);
const std::string kNoneFree(36, ' ');

// The alphabet with the symbols of `blanks` replaced by spaces.
std::string FreeString(const std::string& blanks) {
  std::string s = kAlphabet;
  for (char ch : blanks) s[SymbolIndex(ch) - 1] = ' ';
  return s;
}

std::string AlphabetWithout(const std::string& missing) {
  std::string s;
  for (char ch : Symbols)
    if (missing.find(ch) == std::string::npos) s.push_back(ch);
  return s;
}

struct Tables {
  FreeTable row, column, box;
  bool operator==(const Tables& o) const { return row == o.row && column == o.column && box == o.box; }
};
Tables Current() { return {RowFree, ColFree, BoxFree}; }

void ExpectEveryString(const std::string& expected) {
  for (int i = 0; i < kSide; ++i) {
    EXPECT_EQ(RowFree[i], expected) << "row " << i;
    EXPECT_EQ(ColFree[i], expected) << "column " << i;
    EXPECT_EQ(BoxFree[i], expected) << "box " << i;
  }
}

// The invariants that hold from the first rebuild on.
void ExpectWellFormed() {
  for (const FreeTable* table : {&RowFree, &ColFree, &BoxFree}) {
    for (const std::string& s : *table) {
      ASSERT_EQ(s.size(), 36u);
      for (int i = 0; i < kSymbolCount; ++i) ASSERT_TRUE(s[i] == Symbols[i] || s[i] == ' ') << s;
    }
  }
}

TEST(FreeTables, EmptyGridLeavesEveryStringAndCandidateWhole) {
  MemoryGrid grid;
  BuildFreeTables(grid);
  ExpectEveryString(kAlphabet);
  for (int n = 1; n <= kCellCount; ++n) ASSERT_EQ(CellCandidates(n), kAlphabet) << n;
}

TEST(FreeTables, FiveInTheFirstCell) {
  MemoryGrid grid;
  grid.WriteCellText(1, '5');
  BuildFreeTables(grid);
  const std::string without5 = FreeString("5");
  ASSERT_EQ(without5[5], ' ');  // position 6, counted from 1
  EXPECT_EQ(RowFree[0], without5);
  EXPECT_EQ(ColFree[0], without5);
  EXPECT_EQ(BoxFree[0], without5);
  for (int i = 1; i < kSide; ++i) {
    EXPECT_EQ(RowFree[i], kAlphabet) << i;
    EXPECT_EQ(ColFree[i], kAlphabet) << i;
    EXPECT_EQ(BoxFree[i], kAlphabet) << i;
  }
  EXPECT_EQ(CellCandidates(2), AlphabetWithout("5")) << "same row and box";
  EXPECT_EQ(CellCandidates(37), AlphabetWithout("5")) << "same column and box";
  EXPECT_EQ(CellCandidates(43), kAlphabet) << "row 1, column 6, box 1";
  EXPECT_EQ(CellCandidates(1261), AlphabetWithout("5")) << "same column, other box";
  EXPECT_EQ(CellCandidates(1296), kAlphabet) << "no unit in common";
  EXPECT_EQ(CellCandidates(36), AlphabetWithout("5")) << "same row, other box";
}

TEST(FreeTables, FormulaGridIsAValidSudoku) {
  EXPECT_EQ(ValidityFault(FormulaGrid(), true), "");
}

class FullValidGrid : public ::testing::TestWithParam<const char*> {};

TEST_P(FullValidGrid, LeavesNothingFree) {
  const MemoryGrid grid = std::string(GetParam()) == "formula" ? FormulaGrid() : LoadSampleGrid(GetParam());
  ASSERT_EQ(ValidityFault(grid, true), "");
  BuildFreeTables(grid);
  ExpectEveryString(kNoneFree);
  for (int n = 1; n <= kCellCount; ++n) ASSERT_EQ(CellCandidates(n), "") << n;
}

INSTANTIATE_TEST_SUITE_P(Grids, FullValidGrid, ::testing::Values("formula", "singles-685.solution.sdk"),
                         [](const auto& info) { return std::string(info.param) == "formula" ? "Formula" : "Singles685Solution"; });

TEST(FreeTables, PartialGridAgreesWithTheCells) {
  for (const char* name : {"singles-685.sdk", "stalls.sdk", "small-10.sdk"}) {
    const MemoryGrid grid = LoadSampleGrid(name);
    BuildFreeTables(grid);
    ExpectWellFormed();
    for (int n = 1; n <= kCellCount; ++n) {
      if (grid.ReadCellText(n) != '\0') continue;
      ASSERT_EQ(CellCandidates(n), OracleCandidates(grid, n)) << name << " cell " << n;
    }
  }
}

TEST(FreeTables, SymbolTwiceInARowShowsAsOneSpace) {
  MemoryGrid grid;
  grid.WriteCellText(CellNumber(3, 2), 'K');
  grid.WriteCellText(CellNumber(3, 30), 'K');
  BuildFreeTables(grid);
  ExpectWellFormed();
  EXPECT_EQ(RowFree[3], FreeString("K"));
  EXPECT_EQ(ColFree[2], FreeString("K"));
  EXPECT_EQ(ColFree[30], FreeString("K"));
  EXPECT_EQ(BoxFree[0], FreeString("K"));
  EXPECT_EQ(BoxFree[5], FreeString("K"));
  EXPECT_EQ(CellCandidates(CellNumber(3, 10)), AlphabetWithout("K"));
}

struct CommonFreeCase {
  const char* name;
  friend void PrintTo(const CommonFreeCase& c, std::ostream* os) { *os << c.name; }
  std::string row, column, box, expected;
};

class CommonFreeTable : public ::testing::TestWithParam<CommonFreeCase> {};

TEST_P(CommonFreeTable, IntersectsInAlphabetOrder) {
  const CommonFreeCase& t = GetParam();
  const std::string row = t.row, column = t.column, box = t.box;
  EXPECT_EQ(CommonFree(row, column, box), t.expected);
  EXPECT_EQ(row, t.row);
  EXPECT_EQ(column, t.column);
  EXPECT_EQ(box, t.box);
}

INSTANTIATE_TEST_SUITE_P(
    Strings, CommonFreeTable,
    ::testing::Values(
        CommonFreeCase{"AllFull", kAlphabet, kAlphabet, kAlphabet, kAlphabet},
        CommonFreeCase{"RowEmpty", kNoneFree, kAlphabet, kAlphabet, ""},
        CommonFreeCase{"ColumnEmpty", kAlphabet, kNoneFree, kAlphabet, ""},
        CommonFreeCase{"BoxEmpty", kAlphabet, kAlphabet, kNoneFree, ""},
        CommonFreeCase{"AllEmpty", kNoneFree, kNoneFree, kNoneFree, ""},
        CommonFreeCase{"EachBlanksSome", FreeString("0123ABZ"), FreeString("45ABC"), FreeString("9XYC"),
                       AlphabetWithout("0123ABZ45C9XY")},
        CommonFreeCase{"OnlyLastSymbol", FreeString(AlphabetWithout("Z")), kAlphabet, kAlphabet, "Z"},
        CommonFreeCase{"OnlyFirstSymbol", kAlphabet, FreeString(AlphabetWithout("0")), kAlphabet, "0"},
        CommonFreeCase{"DisjointHalves", FreeString("0123456789ABCDEFGH"), FreeString("IJKLMNOPQRSTUVWXYZ"),
                       kAlphabet, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommonFree, ResultNeverHoldsASpace) {
  // Every blanking pattern of the first three positions over the three strings.
  for (int mask = 0; mask < (1 << 9); ++mask) {
    std::string s[3] = {kAlphabet, kAlphabet, kAlphabet};
    for (int bit = 0; bit < 9; ++bit)
      if (mask & (1 << bit)) s[bit / 3][bit % 3] = ' ';
    const std::string result = CommonFree(s[0], s[1], s[2]);
    ASSERT_EQ(result.find(' '), std::string::npos) << mask;
    std::string expected;
    for (int i = 0; i < 3; ++i)
      if (s[0][i] != ' ' && s[1][i] != ' ' && s[2][i] != ' ') expected.push_back(Symbols[i]);
    ASSERT_EQ(result, expected + kAlphabet.substr(3)) << mask;
  }
}

TEST(FreeTables, RebuildTwiceGivesTheSameTables) {
  const MemoryGrid grid = LoadSampleGrid("stalls.sdk");
  BuildFreeTables(grid);
  const Tables first = Current();
  BuildFreeTables(grid);
  EXPECT_TRUE(Current() == first);
}

TEST(FreeTables, RebuildResetsEveryString) {
  BuildFreeTables(FormulaGrid());
  BuildFreeTables(MemoryGrid());
  ExpectEveryString(kAlphabet);
}

// The solver's blanking keeps the tables equal to what a rebuild would give.
TEST(FreeTables, BlankingAPlacedSymbolMatchesARebuild) {
  MemoryGrid grid = LoadSampleGrid("singles-685.sdk");
  const MemoryGrid solution = LoadSampleGrid("singles-685.solution.sdk");
  BuildFreeTables(grid);
  for (int n = 1; n <= kCellCount; ++n) {
    if (grid.ReadCellText(n) != '\0') continue;
    grid.WriteCellText(n, solution.ReadCellText(n));
    BlankPlaced(RowOf(n), ColumnOf(n), solution.ReadCellText(n));
  }
  const Tables blanked = Current();
  BuildFreeTables(grid);
  EXPECT_TRUE(Current() == blanked);
  ExpectEveryString(kNoneFree);
}

TEST(FreeTables, BlankingTouchesOnlyTheCellsUnits) {
  BuildFreeTables(MemoryGrid());
  BlankPlaced(17, 18, 'Q');
  for (int i = 0; i < kSide; ++i) {
    EXPECT_EQ(RowFree[i], i == 17 ? FreeString("Q") : kAlphabet) << i;
    EXPECT_EQ(ColFree[i], i == 18 ? FreeString("Q") : kAlphabet) << i;
    EXPECT_EQ(BoxFree[i], i == 15 ? FreeString("Q") : kAlphabet) << i;
  }
}

TEST(FreeTables, SymbolRemovedFromItsCellIsFreeAfterTheRebuild) {
  MemoryGrid grid = FormulaGrid();
  const int n = CellNumber(20, 7);
  const char s = grid.ReadCellText(n);
  grid.WriteCellText(n, '\0');
  BuildFreeTables(grid);
  ASSERT_EQ(CellCandidates(n), std::string(1, s));
  // Placed and blanked, then cleared by hand: the blank lasts until a rebuild.
  grid.WriteCellText(n, s);
  BlankPlaced(20, 7, s);
  grid.WriteCellText(n, '\0');
  EXPECT_EQ(CellCandidates(n), "");
  BuildFreeTables(grid);
  EXPECT_EQ(CellCandidates(n), std::string(1, s));
  EXPECT_EQ(RowFree[20], FreeString(AlphabetWithout(std::string(1, s))));
}

class NonSymbolCellText : public ::testing::TestWithParam<char> {};

TEST_P(NonSymbolCellText, IsSkippedByTheRebuild) {
  MemoryGrid grid;
  grid.WriteCellText(CellNumber(0, 0), GetParam());
  grid.WriteCellText(CellNumber(35, 35), GetParam());
  grid.WriteCellText(CellNumber(10, 10), 'C');
  BuildFreeTables(grid);
  ExpectWellFormed();
  for (int i = 0; i < kSide; ++i) {
    EXPECT_EQ(RowFree[i], i == 10 ? FreeString("C") : kAlphabet) << i;
    EXPECT_EQ(ColFree[i], i == 10 ? FreeString("C") : kAlphabet) << i;
    EXPECT_EQ(BoxFree[i], i == 7 ? FreeString("C") : kAlphabet) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Characters, NonSymbolCellText,
                         ::testing::Values('a', 'z', ' ', '.', '#', ':', '@', '[', '\x7f', '\x80', '\xe9', '\xff'),
                         [](const auto& info) { return "Byte" + std::to_string(static_cast<unsigned char>(info.param)); });

TEST(MemoryGrid, TextRoundTripAndRefusals) {
  const MemoryGrid grid = LoadSampleGrid("stalls.sdk");
  const std::string text = grid.ToText();
  EXPECT_EQ(text.size(), 36u * 37u);
  EXPECT_EQ(MemoryGrid::FromText(text).ToText(), text);
  EXPECT_EQ(grid.EmptyCells(), 600);
  EXPECT_THROW(MemoryGrid::FromText(text.substr(0, text.size() - 2)), std::invalid_argument);
  EXPECT_THROW(MemoryGrid::FromText(text + "0"), std::invalid_argument);
  std::string lower = text;
  lower[0] = 'a';
  EXPECT_THROW(MemoryGrid::FromText(lower), std::invalid_argument);
}

}  // namespace
