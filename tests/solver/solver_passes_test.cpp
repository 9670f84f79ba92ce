// What the passes paint and place: colours under the switches, hidden singles,
// contradictions and chains of single candidates.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "free_tables.h"
#include "geometry.h"
#include "grid_fixtures.h"
#include "memory_grid.h"
#include "run_log.h"
#include "solver.h"

using namespace mosalix;
using namespace mosalix::testing;

namespace {

constexpr int kPass = kCellCount;  // visits of one pass
constexpr Rgb kBlue = palette::kMainNoCandidate, kOlive = palette::kRowNoCandidate,
              kGreen = palette::kColumnNoCandidate, kPurple = palette::kBoxNoCandidate;

// ---- A cell with no candidate -------------------------------------------

// The formula grid with cell (2, 2) emptied and its symbol written a second
// time into (2, 20): row 2 then lacks only the symbol that (2, 20) held, which
// column 2 and box 0 both hold, so (2, 2) can take nothing. Cell (30, 30),
// emptied too, is an ordinary single that every pass can place.
struct DeadCellGrid {
  MemoryGrid grid = FormulaGrid();
  int dead = CellNumber(2, 2);
  int single = CellNumber(30, 30);
  DeadCellGrid() {
    grid.WriteCellText(CellNumber(2, 20), grid.ReadCellText(dead));
    grid.WriteCellText(dead, '\0');
    grid.WriteCellText(single, '\0');
  }
};

struct DeadCellCase {
  const char* name;
  friend void PrintTo(const DeadCellCase& c, std::ostream* os) { *os << c.name; }
  const char* switches;
  std::vector<Rgb> paints;  // every colour painted on the dead cell, in order
};

class DeadCell : public ::testing::TestWithParam<DeadCellCase> {};

TEST_P(DeadCell, PaintedByEachPassThatRunsInEachCycle) {
  DeadCellGrid f;
  ASSERT_EQ(OracleCandidates(f.grid, f.dead), "");
  ASSERT_EQ(OracleCandidates(f.grid, f.single).size(), 1u);
  SetSwitches(f.grid, GetParam().switches);
  const Log log = RecordedRun(f.grid);
  EXPECT_EQ(PaintsOf(log, f.dead), GetParam().paints);
  EXPECT_EQ(f.grid.ReadCellText(f.dead), '\0');
  EXPECT_EQ(f.grid.Background(f.dead), GetParam().paints.back());
  EXPECT_TRUE(f.grid.solutionEnabled);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, DeadCell,
    ::testing::Values(
        DeadCellCase{"StartUp", "01111", {kBlue, kOlive, kGreen, kPurple, kBlue, kOlive, kGreen, kPurple}},
        DeadCellCase{"T0OnPaintsNothingMore", "11111", {kBlue, kOlive, kGreen, kPurple, kBlue, kOlive, kGreen, kPurple}},
        DeadCellCase{"T4Off", "01110", {kBlue, kOlive, kGreen, kBlue, kOlive, kGreen}},
        DeadCellCase{"T3T4Off", "01100", {kBlue, kOlive, kBlue, kOlive}},
        DeadCellCase{"T2T3T4Off", "01000", {kBlue, kBlue}},
        DeadCellCase{"T2Off", "01011", {kBlue, kGreen, kPurple, kBlue, kGreen, kPurple}},
        DeadCellCase{"OnlyBoxPassPlaces", "00001", {kBlue, kPurple, kBlue, kPurple}},
        // Nothing can place the single: one cycle.
        DeadCellCase{"T1ToT4Off", "00000", {kBlue}},
        DeadCellCase{"OnlyT0", "10000", {kBlue}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Painting by the number of candidates -------------------------------

Rgb ExpectedT0Colour(std::size_t candidates) {
  switch (candidates) {
    case 0: return kBlue;
    case 1: return palette::kOneCandidate;
    case 2: return palette::kTwoCandidates;
    case 3: return palette::kThreeCandidates;
    default: return kUnpainted;
  }
}

struct CountCase {
  const char* name;
  friend void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }
  const char* grid;
  bool deadCell;  // the dead-cell grid rather than a sample file
};

class PaintByCount : public ::testing::TestWithParam<CountCase> {};

// T0 on and every placing switch off: one main pass that only paints, each
// empty cell by its number of candidates as the cells show them.
TEST_P(PaintByCount, OneCycleThatOnlyPaints) {
  MemoryGrid grid = GetParam().deadCell ? DeadCellGrid().grid : LoadSampleGrid(GetParam().grid);
  const MemoryGrid start = grid;
  SetSwitches(grid, "10000");
  const Log log = RecordedRun(grid);
  EXPECT_EQ(CountOf(log, MemoryGrid::Action::ProcessEvents), kPass);
  EXPECT_EQ(CountOf(log, MemoryGrid::Action::Write), 0);
  EXPECT_EQ(CountOf(log, MemoryGrid::Action::Pause), 0);
  int seen[5] = {};
  for (int n = 1; n <= kCellCount; ++n) {
    if (start.ReadCellText(n) != '\0') {
      ASSERT_EQ(grid.Background(n), kUnpainted) << n;
      continue;
    }
    const std::size_t count = OracleCandidates(start, n).size();
    ++seen[std::min<std::size_t>(count, 4)];
    ASSERT_EQ(grid.Background(n), ExpectedT0Colour(count)) << "cell " << n << ", " << count << " candidates";
    // A cell is painted at most once per pass.
    ASSERT_LE(PaintsOf(log, n).size(), 1u) << n;
  }
  if (!GetParam().deadCell) {
    for (int k = 1; k <= 4; ++k) EXPECT_GT(seen[k], 0) << "the grid has no cell with " << k << " candidates";
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, PaintByCount,
                         ::testing::Values(CountCase{"Stalls", "stalls.sdk", false},
                                           CountCase{"Singles685", "singles-685.sdk", false},
                                           CountCase{"DeadCell", "", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// T0 and T1 on, hidden-single passes off: every placed cell is painted pale
// green and then, in the same step, aqua.
// The formula grid with one cell of each row and column emptied.
TEST(PaintByCount, T0AndT1OnEndAqua) {
  MemoryGrid grid = FormulaGrid();
  for (int r = 0; r < kSide; ++r) grid.WriteCellText(CellNumber(r, (7 * r) % kSide), '\0');
  SetSwitches(grid, "11000");
  const Log log = RecordedRun(grid);
  EXPECT_EQ(ValidityFault(grid, true), "");
  const std::vector<Placement> placed = Placements(log);
  ASSERT_EQ(placed.size(), 36u);
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].kind != MemoryGrid::Action::Write) continue;
    ASSERT_GE(i, 1u);
    EXPECT_EQ(log[i - 1], PaintOf(log[i].cell, palette::kOneCandidate));
  }
  for (const Placement& p : placed) {
    EXPECT_EQ(p.colour, palette::kMainPlaced);
    EXPECT_EQ(grid.Background(p.cell), palette::kMainPlaced);
  }
}

// ---- Hidden singles -----------------------------------------------------

struct PairCase {
  const char* name;
  friend void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }
  const char* switches;
  int first, second;  // cells in scan order; the second holds the earlier symbol
  char firstSymbol, secondSymbol;
  Rgb colour;
  int eventsBefore;  // events calls before the unit's first placement
};

class TwoHiddenSingles : public ::testing::TestWithParam<PairCase> {};

TEST_P(TwoHiddenSingles, PlacedInAlphabetOrderAfterTheUnitsScan) {
  const PairCase& t = GetParam();
  MemoryGrid grid = FormulaGrid();
  ASSERT_EQ(grid.ReadCellText(t.first), t.firstSymbol);
  ASSERT_EQ(grid.ReadCellText(t.second), t.secondSymbol);
  ASSERT_LT(SymbolIndex(t.secondSymbol), SymbolIndex(t.firstSymbol));
  grid.WriteCellText(t.first, '\0');
  grid.WriteCellText(t.second, '\0');
  SetSwitches(grid, t.switches);
  const Log log = RecordedRun(grid);
  const std::vector<Placement> expected{{t.second, t.secondSymbol, t.colour, t.eventsBefore},
                                        {t.first, t.firstSymbol, t.colour, t.eventsBefore + 1}};
  EXPECT_EQ(Placements(log), expected);
  EXPECT_EQ(grid.pauses, 2);
  EXPECT_EQ(ValidityFault(grid, true), "");
}

INSTANTIATE_TEST_SUITE_P(
    Units, TwoHiddenSingles,
    ::testing::Values(
        // Row 1: "Z" at column 29, "0" at column 30.
        PairCase{"Row", "00100", CellNumber(1, 29), CellNumber(1, 30), 'Z', '0', palette::kRowPlaced, kPass + 2 * 36},
        // Column 35: "Z" at row 0, "0" at row 6.
        PairCase{"Column", "00010", CellNumber(0, 35), CellNumber(6, 35), 'Z', '0', palette::kColumnPlaced, 2 * kPass},
        // Box 5: "Z" at position 5, "0" at position 6.
        PairCase{"Box", "00001", CellNumber(0, 35), CellNumber(1, 30), 'Z', '0', palette::kBoxPlaced, kPass + 6 * 36}),
    [](const auto& info) { return std::string(info.param.name); });

// Cell (7, 8) can take its own symbol a and the symbol b of (7, 10), emptied
// too; b's cell in column 8 is emptied as well. a is then the hidden single of
// both row 7 and column 8: the row pass places it, and only once.
TEST(HiddenSingles, RowAndColumnSingleIsPlacedByTheRowPass) {
  MemoryGrid grid = FormulaGrid();
  const int x = CellNumber(7, 8), p = CellNumber(7, 10);
  const char a = grid.ReadCellText(x), b = grid.ReadCellText(p);
  int q = 0;
  for (int r = 0; r < kSide; ++r)
    if (grid.ReadCellText(CellNumber(r, 8)) == b) q = CellNumber(r, 8);
  ASSERT_GT(RowOf(q), 7) << "b's row below row 7, so row 7 still sees b twice";
  for (int n : {x, p, q}) grid.WriteCellText(n, '\0');
  std::string ab{a, b};
  if (SymbolIndex(b) < SymbolIndex(a)) ab = {b, a};
  ASSERT_EQ(OracleCandidates(grid, x), ab);
  ASSERT_EQ(OracleCandidates(grid, p), std::string(1, b));
  ASSERT_EQ(OracleCandidates(grid, q), std::string(1, b));
  SetSwitches(grid, "00111");

  const Log log = RecordedRun(grid);
  std::vector<Placement> placed = Placements(log);
  ASSERT_EQ(placed.size(), 3u);
  int writesOfX = 0;
  for (const Placement& pl : placed) {
    if (pl.cell == x) {
      ++writesOfX;
      EXPECT_EQ(pl.symbol, a);
      EXPECT_EQ(pl.colour, palette::kRowPlaced);
    }
    if (pl.cell == q) {
      EXPECT_EQ(pl.colour, palette::kRowPlaced);
    }
    if (pl.cell == p) {
      EXPECT_EQ(pl.colour, palette::kColumnPlaced) << "its row still had two cells for b";
    }
  }
  EXPECT_EQ(writesOfX, 1);
  EXPECT_EQ(grid.Background(x), palette::kRowPlaced);
  EXPECT_EQ(ValidityFault(grid, true), "");
}

// Row 12 of the formula grid, with (12, 3) emptied (symbol a) and (12, 9)
// overwritten by a third symbol, so that row 12 lacks a and b, the symbol that
// (12, 9) held. (13, 3), b's cell in column 3 and box 12, is emptied too. Then
// a and b both fit (12, 3) only: the row pass writes both there, the cell keeps
// b, and (13, 3) is left with no candidate at all.
TEST(HiddenSingles, ContradictoryUnitPlacesTwoSymbolsInOneCell) {
  MemoryGrid grid = FormulaGrid();
  const int x = CellNumber(12, 3), w = CellNumber(12, 9), q = CellNumber(13, 3);
  const char a = grid.ReadCellText(x), b = grid.ReadCellText(w);
  ASSERT_EQ(grid.ReadCellText(q), b);
  ASSERT_LT(SymbolIndex(a), SymbolIndex(b));
  grid.WriteCellText(w, grid.ReadCellText(CellNumber(12, 20)));
  grid.WriteCellText(x, '\0');
  grid.WriteCellText(q, '\0');
  ASSERT_EQ(OracleCandidates(grid, x), (std::string{a, b}));
  ASSERT_EQ(OracleCandidates(grid, q), std::string(1, b));
  SetSwitches(grid, "00111");  // the main pass would fill (13, 3) first

  const Log log = RecordedRun(grid);
  const int before = kPass + 13 * 36;
  const std::vector<Placement> expected{{x, a, palette::kRowPlaced, before}, {x, b, palette::kRowPlaced, before + 1}};
  EXPECT_EQ(Placements(log), expected);
  EXPECT_EQ(grid.ReadCellText(x), b);
  EXPECT_EQ(grid.Background(x), palette::kRowPlaced);
  EXPECT_EQ(grid.ReadCellText(q), '\0');
  EXPECT_EQ(PaintsOf(log, q), (std::vector<Rgb>{kOlive, kGreen, kPurple, kBlue, kOlive, kGreen, kPurple}));
  // Both symbols blanked in the row, column and box of (12, 3), though the
  // column and box still have the empty cell (13, 3).
  const std::size_t ia = SymbolIndex(a) - 1, ib = SymbolIndex(b) - 1;
  for (const std::string* s : {&RowFree[12], &ColFree[3], &BoxFree[12]}) {
    EXPECT_EQ((*s)[ia], ' ') << *s;
    EXPECT_EQ((*s)[ib], ' ') << *s;
  }
  EXPECT_EQ(ColFree[3], std::string(36, ' '));
  EXPECT_EQ(CountOf(log, MemoryGrid::Action::ProcessEvents), 8 * kPass + 2) << "two cycles";
}

// ---- Chains of single candidates ----------------------------------------

// Row 20, columns 12..17 (one box's row), all six emptied; each column of the
// six is made to lack one more symbol by overwriting, outside the band, the
// cell that holds it. Forward: column 12 + j also lacks the symbol of column
// 12 + j - 1, so each cell becomes a single once the cell before it is filled.
// Backward: it lacks the symbol of column 12 + j + 1 instead.
struct Chain {
  MemoryGrid grid = FormulaGrid();
  std::vector<int> cells;
  std::string symbols;
  explicit Chain(bool forward) {
    for (int j = 0; j < 6; ++j) {
      cells.push_back(CellNumber(20, 12 + j));
      symbols.push_back(grid.ReadCellText(cells.back()));
    }
    for (int j = 0; j < 6; ++j) {
      const int other = forward ? j - 1 : j + 1;
      if (other < 0 || other > 5) continue;
      const char lacking = symbols[other];
      for (int r = 0; r < kSide; ++r) {
        const int n = CellNumber(r, 12 + j);
        if (grid.ReadCellText(n) == lacking) grid.WriteCellText(n, IndexSymbolChar((SymbolIndex(lacking) + 17) % 36));
      }
    }
    for (int n : cells) grid.WriteCellText(n, '\0');
  }
};

TEST(Chains, ForwardChainIsFilledInTheFirstMainPass) {
  Chain chain(true);
  ASSERT_EQ(OracleCandidates(chain.grid, chain.cells[0]).size(), 1u);
  for (int j = 1; j < 6; ++j) ASSERT_EQ(OracleCandidates(chain.grid, chain.cells[j]).size(), 2u) << j;
  SetSwitches(chain.grid, "01000");
  const Log log = RecordedRun(chain.grid);
  std::vector<Placement> expected;
  for (int j = 0; j < 6; ++j) expected.push_back({chain.cells[j], chain.symbols[j], palette::kMainPlaced, chain.cells[j] + j});
  EXPECT_EQ(Placements(log), expected);
  EXPECT_EQ(CountOf(log, MemoryGrid::Action::ProcessEvents), 2 * kPass + 6) << "two cycles";
  EXPECT_EQ(chain.grid.pauses, 6);
}

TEST(Chains, BackwardChainTakesACycleALink) {
  Chain chain(false);
  ASSERT_EQ(OracleCandidates(chain.grid, chain.cells[5]).size(), 1u);
  for (int j = 0; j < 5; ++j) ASSERT_EQ(OracleCandidates(chain.grid, chain.cells[j]).size(), 2u) << j;
  SetSwitches(chain.grid, "01000");
  const Log log = RecordedRun(chain.grid);
  std::vector<Placement> expected;
  for (int k = 0; k < 6; ++k) {
    const int j = 5 - k;  // placed in cycle k + 1
    expected.push_back({chain.cells[j], chain.symbols[j], palette::kMainPlaced, k * kPass + chain.cells[j] + k});
  }
  EXPECT_EQ(Placements(log), expected);
  EXPECT_EQ(CountOf(log, MemoryGrid::Action::ProcessEvents), 7 * kPass + 6) << "seven cycles";
}

}  // namespace
