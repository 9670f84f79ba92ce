// The rating: levels of grids known by how they were made, the counts of the
// techniques against a plain reference, and "facile" exactly when the
// window's solution run fills the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "generator.h"
#include "puzzle_grids.h"
#include "rating.h"
#include "reference.h"

namespace mosalix::puzzle {
namespace {

using testing::At;
using testing::AfterSolutionRun;
using testing::FormulaGrid;
using testing::Generated;
using testing::LoadGrid;
using testing::NamedGrid;
using testing::NoPlaceForZero;
using testing::TwoEqualGivensInRow4;
using testing::WithoutRectangle;

// Position of a technique in Counts, which is indexed by the enumerator's value.
constexpr int Index(Technique t) { return static_cast<int>(t); }

// Pointing and claiming are summed because the cases below fix how many locked-candidate steps a
// grid takes, not which of the two kinds they are.
int LockedCandidates(const Counts& c) { return c[Index(Technique::Pointing)] + c[Index(Technique::Claiming)]; }
// Quads are left out of the sum, so a total of 1 says nothing about them.
int PairsAndTriples(const Counts& c) {
  return c[Index(Technique::NakedPair)] + c[Index(Technique::HiddenPair)] + c[Index(Technique::NakedTriple)] +
         c[Index(Technique::HiddenTriple)];
}

// The formula grid without any '0': every such cell is a naked single at once.
Cells WithoutZeros() {
  // Each row is a shift of the whole alphabet, so it loses exactly one cell: row 0 at column 0,
  // row 1 (shifted by 6) at column 30. The 35 symbols left in the row rule out everything but '0'
  // there.
  Cells cells = FormulaGrid();
  for (char& ch : cells) {
    if (ch == '0') ch = '\0';
  }
  return cells;
}

struct RateCase {
  const char* name;
  std::function<Cells()> grid;
  Verdict verdict;
  Level level;                                   // One only
  std::function<void(const Rating&)> check;      // what else the construction tells
  friend void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }
};

class RateKnownGrid : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateKnownGrid, GivesTheVerdictAndLevelOfItsConstruction) {
  const RateCase& t = GetParam();
  const Cells grid = t.grid();
  const Rating rating = Rate(grid);
  EXPECT_EQ(rating.verdict, t.verdict);
  EXPECT_EQ(rating.givens, testing::Givens(grid));
  if (t.verdict == Verdict::One) {
    EXPECT_EQ(rating.level, t.level);
    EXPECT_TRUE(search::IsSolution(grid, rating.solution));
    EXPECT_EQ(std::max(1, HighestStep(rating.counts)), static_cast<int>(t.level));
  }
  if (t.check) t.check(rating);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RateKnownGrid,
    ::testing::Values(
        RateCase{"FullGrid", FormulaGrid, Verdict::One, Level::Facile,
                 [](const Rating& r) {
                   EXPECT_EQ(r.givens, kCellCount);
                   EXPECT_EQ(r.counts, Counts{});
                   EXPECT_FALSE(r.searched);
                 }},
        RateCase{"ZerosRemovedAreNakedSingles", WithoutZeros, Verdict::One, Level::Facile,
                 [](const Rating& r) {
                   EXPECT_EQ(r.counts[Index(Technique::NakedSingle)], kSide);
                   EXPECT_EQ(r.counts[Index(Technique::HiddenSingle)], 0);
                   EXPECT_EQ(r.solution, FormulaGrid());
                 }},
        RateCase{"BenchPuzzleDugWhileSinglesFinishIt", [] { return LoadGrid("bench36/unique-1.sdk"); },
                 Verdict::One, Level::Facile,
                 [](const Rating& r) {
                   EXPECT_EQ(r.solution, LoadGrid("bench36/unique-1.solution.sdk"));
                   EXPECT_EQ(r.counts[Index(Technique::NakedSingle)] + r.counts[Index(Technique::HiddenSingle)],
                             kCellCount - r.givens);
                 }},
        RateCase{"OneLockedCandidatesStepFromFacile", [] { return LoadGrid("moyen-1.sdk"); }, Verdict::One,
                 Level::Moyen,
                 [](const Rating& r) {
                   EXPECT_EQ(LockedCandidates(r.counts), 1);
                   EXPECT_EQ(PairsAndTriples(r.counts), 0);
                   EXPECT_EQ(r.solution, LoadGrid("moyen-1.solution.sdk"));
                 }},
        RateCase{"OnePairOrTripleStepFromMoyen", [] { return LoadGrid("difficile-1.sdk"); }, Verdict::One,
                 Level::Difficile,
                 [](const Rating& r) {
                   EXPECT_EQ(PairsAndTriples(r.counts), 1);
                   EXPECT_EQ(r.counts[Index(Technique::Search)], 0);
                   EXPECT_EQ(r.solution, LoadGrid("difficile-1.solution.sdk"));
                 }},
        RateCase{"TechniquesStuckOnAUniqueGrid", [] { return LoadGrid("extreme-1.sdk"); }, Verdict::One,
                 Level::Extreme,
                 [](const Rating& r) {
                   EXPECT_EQ(r.counts[Index(Technique::Search)], 1);
                   EXPECT_GT(r.leftByTechniques, 0);
                   EXPECT_TRUE(r.searched);
                   EXPECT_EQ(r.solution, LoadGrid("extreme-1.solution.sdk"));
                 }},
        RateCase{"RectangleOfTwoSwappableSymbols", WithoutRectangle, Verdict::Several, Level::Facile,
                 [](const Rating& r) {
                   EXPECT_TRUE(search::IsSolution(WithoutRectangle(), r.solution));
                   EXPECT_TRUE(search::IsSolution(WithoutRectangle(), r.second));
                   EXPECT_NE(r.solution, r.second);
                 }},
        RateCase{"SymbolWithoutAPlace", NoPlaceForZero, Verdict::None, Level::Facile, nullptr},
        RateCase{"TwoEqualGivensInARow", TwoEqualGivensInRow4, Verdict::Conflicts, Level::Facile,
                 [](const Rating& r) {
                   ASSERT_FALSE(r.conflicts.empty());
                   const search::Conflict& c = r.conflicts.front();
                   EXPECT_EQ(c.unit, UnitKind::Row);
                   EXPECT_EQ(c.index, 4);
                   EXPECT_EQ(CellNumberOf(c.first), CellNumber(4, 7));
                   EXPECT_EQ(CellNumberOf(c.second), CellNumber(4, 8));
                 }}),
    [](const ::testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });

TEST(Rate, RefusesAByteThatIsNotASymbol) {
  Cells cells = FormulaGrid();
  // The rest of the grid is valid, so only this byte can cause the throw.
  cells[5] = 'a';
  EXPECT_THROW(Rate(cells), std::invalid_argument);
}

TEST(Rate, SearchStoppedBeforeItEndsIsUndecided) {
  const std::atomic<bool> stop{true};
  search::Limits limits;
  limits.stop = &stop;
  const Rating rating = Rate(LoadGrid("extreme-1.sdk"), limits);
  EXPECT_EQ(rating.verdict, Verdict::Undecided);
  // A grid the techniques finish needs no search, stopped or not.
  EXPECT_EQ(Rate(LoadGrid("moyen-1.sdk"), limits).verdict, Verdict::One);
}

// The placements a person can make at once, counted the plain way from the
// givens: cells with one symbol free of their row, column and box, and cells
// that are the only place of a symbol in one of their units.
int PlainPlacementsAtStart(const Cells& givens) {
  const auto free = [&](int cell, int s) {
    if (givens[cell] != '\0') return false;
    for (const int peer : CellPeers(cell)) {
      if (givens[peer] == IndexSymbolChar(s)) return false;
    }
    return true;
  };
  std::array<bool, kCellCount> fills{};
  for (int cell = 0; cell < kCellCount; ++cell) {
    int candidates = 0;
    for (int s = 0; s < kSymbolCount; ++s) candidates += free(cell, s);
    fills[cell] = candidates == 1;
  }
  for (int unit = 0; unit < kUnitCount; ++unit) {
    for (int s = 0; s < kSymbolCount; ++s) {
      int places = 0, place = -1;
      for (const int cell : UnitCells(unit)) {
        if (free(cell, s)) {
          ++places;
          place = cell;
        }
      }
      if (places == 1) fills[place] = true;
    }
  }
  return static_cast<int>(std::count(fills.begin(), fills.end(), true));
}

// The pace on grids whose figures are plain to see: the formula grid with
// one cell, one row, a row and a column, two rows of one band emptied.
TEST(PaceOf, CountsThePlacementsAtTheStartAndAlongTheSolve) {
  struct Case {
    const char* name;
    std::function<bool(int row, int column)> emptied;
    int start, fewest;
  };
  const Case cases[] = {
      // Fewer than 36 cells empty from the start: no moment before the
      // finish, the fewest is the start.
      {"one cell", [](int r, int c) { return r == 4 && c == 9; }, 1, 1},
      // Each cell of the row is the last free one of its column; the one
      // moment before the finish has all 36.
      {"one row", [](int r, int) { return r == 0; }, 36, 36},
      // The crossing cell is a hidden single of its row (its symbol has no
      // other free column); 71 at the start, 36 at the last moment counted.
      {"a row and a column", [](int r, int c) { return r == 0 || c == 0; }, 71, 36},
      // Rows 0 and 1 can swap (same band): every cell keeps two candidates,
      // nothing can be placed, ever.
      {"two rows of a band", [](int r, int) { return r <= 1; }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cells cells = FormulaGrid();
    for (int r = 0; r < kSide; ++r) {
      for (int col = 0; col < kSide; ++col) {
        if (c.emptied(r, col)) At(cells, r, col) = '\0';
      }
    }
    const Pace pace = PaceOf(cells);
    EXPECT_EQ(pace.start, c.start);
    EXPECT_EQ(pace.fewest, c.fewest);
    EXPECT_EQ(pace.start, PlainPlacementsAtStart(cells));
  }
}

// On puzzles of several levels: the rating reports PaceOf, and the start is
// the plain count; a "facile" puzzle has a single to place at every moment.
TEST(PaceOf, IsWhatTheRatingReportsAndTheStartIsThePlainCount) {
  const Cells grids[] = {LoadGrid("moyen-1.sdk"), LoadGrid("difficile-1.sdk"), LoadGrid("extreme-1.sdk"),
                         Generated(Level::Facile, 4)};
  for (const Cells& givens : grids) {
    const Rating rating = Rate(givens);
    ASSERT_EQ(rating.verdict, Verdict::One);
    SCOPED_TRACE(LevelName(rating.level));
    const Pace pace = PaceOf(givens);
    EXPECT_EQ(rating.pace.start, pace.start);
    EXPECT_EQ(rating.pace.fewest, pace.fewest);
    EXPECT_EQ(pace.start, PlainPlacementsAtStart(givens));
    if (rating.level == Level::Facile) {
      EXPECT_GE(pace.fewest, 1);
    }
  }
}

// The step is an inclusive bound: this grid needs one pair or triple, so bounds 1 and 2 leave it
// unfinished and 3 fills it.
TEST(Deduce, StopsAtTheStepAsked) {
  const Cells grid = LoadGrid("difficile-1.sdk");
  EXPECT_FALSE(Deduce(grid, 1).board.Solved());
  EXPECT_FALSE(Deduce(grid, 2).board.Solved());
  const Deduction full = Deduce(grid, 3);
  EXPECT_TRUE(full.board.Solved());
  EXPECT_EQ(full.board.Texts(), LoadGrid("difficile-1.solution.sdk"));
}

// ---- The counts against the plain reference ------------------------------

const NamedGrid kGrids[] = {
    {"Moyen1", [] { return LoadGrid("moyen-1.sdk"); }},
    {"Difficile1", [] { return LoadGrid("difficile-1.sdk"); }},
    {"Extreme1", [] { return LoadGrid("extreme-1.sdk"); }},
    {"BenchUnique2", [] { return LoadGrid("bench36/unique-2.sdk"); }},
    {"BenchHardUnique1", [] { return LoadGrid("bench36/hard-unique-1.sdk"); }},
    {"BenchSeveralSolutions", [] { return LoadGrid("bench36/rand-k55-1.sdk"); }},
    {"GeneratedFacile", [] { return Generated(Level::Facile, 3); }},
    {"GeneratedMoyen", [] { return Generated(Level::Moyen, 3); }},
    {"GeneratedDifficile", [] { return Generated(Level::Difficile, 3); }},
    {"GeneratedDifficile2", [] { return Generated(Level::Difficile, 4); }},
};

// Both tests on this fixture run on every grid of kGrids, including one with several solutions and
// one where the techniques get stuck, so the comparisons must also hold for boards that end
// unsolved.
class CountsAgainstReference : public ::testing::TestWithParam<NamedGrid> {};

TEST_P(CountsAgainstReference, SameStepsSameCountsSameStop) {
  const Cells grid = GetParam().grid();
  // Both sides get the same bound, since a harder technique allowed on one side only would change
  // all the later counts.
  const Deduction fast = Deduce(grid, 3);
  const reference::Result slow = reference::Rater(grid).Run(3);
  EXPECT_EQ(fast.board.Solved(), slow.solved);
  EXPECT_EQ(fast.board.Broken(), slow.contradiction);
  EXPECT_EQ(fast.board.EmptyCells(), slow.empty);
  // The same cell can be a naked single for one side and a hidden single for the other, so only
  // the sum can agree.
  EXPECT_EQ(fast.counts[Index(Technique::NakedSingle)] + fast.counts[Index(Technique::HiddenSingle)], slow.singles);
  // Relies on the enumerators from Pointing to HiddenTriple being consecutive.
  for (int t = Index(Technique::Pointing); t <= Index(Technique::HiddenTriple); ++t) {
    EXPECT_EQ(fast.counts[t], slow.counts[t]) << TechniqueKey(static_cast<Technique>(t));
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, CountsAgainstReference, ::testing::ValuesIn(kGrids),
                         [](const ::testing::TestParamInfo<NamedGrid>& info) { return std::string(info.param.name); });

// A board that skipped the harder techniques' bookkeeping (as the dig by the
// singles keeps it), givens emptied and singles placed, then closed up to
// step 4: the same candidates, values and counts as a board that kept it.
TEST_P(CountsAgainstReference, ABoardKeptToSinglesClosesLikeAFullOne) {
  const Cells grid = GetParam().grid();
  auto full = std::make_unique<Board>(), lean = std::make_unique<Board>();
  // Set before Load, so that the givens too are placed without the extra bookkeeping.
  lean->KeepSinglesOnly(true);
  full->Load(grid);
  lean->Load(grid);
  // Takes 14 cells, 0 to 1261. As 97 is 2 rows and 25 columns, no two of them share a row or a
  // column, so the changes are spread over the grid. Unplace is called whether or not the grid has
  // a given there.
  for (int cell = 0; cell < kCellCount; cell += 97) {
    full->Unplace(cell);
    lean->Unplace(cell);
  }
  Counts fullCounts{}, leanCounts{};
  full->PlaceSingles(fullCounts);
  lean->PlaceSingles(leanCounts);
  // Compared before Close as well, so that a difference made by the singles is not blamed on the
  // harder steps.
  EXPECT_EQ(lean->Texts(), full->Texts());
  // Adds to the counts of PlaceSingles, so the comparison below covers both phases. The lean board
  // has to catch up here on what it skipped, or its steps would differ.
  full->Close(4, false, fullCounts);
  lean->Close(4, false, leanCounts);
  EXPECT_EQ(lean->Texts(), full->Texts());
  EXPECT_EQ(lean->Broken(), full->Broken());
  EXPECT_EQ(leanCounts, fullCounts);
  for (int cell = 0; cell < kCellCount; ++cell) {
    // ASSERT stops at the first cell that differs, which spares up to 1296 failures with one
    // cause.
    ASSERT_EQ(lean->Candidates(cell), full->Candidates(cell)) << CellLabel(cell);
  }
}

// ---- "facile" is what the solution run fills -----------------------------

class FacileAndSolutionRun : public ::testing::TestWithParam<NamedGrid> {};

TEST_P(FacileAndSolutionRun, FacileExactlyWhenTheRunFillsTheGrid) {
  const Cells grid = GetParam().grid();
  const Rating rating = Rate(grid);
  const Cells after = AfterSolutionRun(grid);
  const bool filled = testing::Givens(after) == kCellCount;
  if (rating.verdict != Verdict::One) {
    EXPECT_FALSE(filled && search::IsSolution(grid, after));
    return;
  }
  EXPECT_EQ(rating.level == Level::Facile, filled);
  if (filled) {
    EXPECT_EQ(after, rating.solution);
  }
}

// The last entry has two solutions in spite of the array's name and takes the early return of the
// test. FullGrid is the other extreme: it counts as filled with nothing to place.
const NamedGrid kUniqueGrids[] = {
    {"FullGrid", FormulaGrid},
    {"ZerosRemoved", WithoutZeros},
    {"BenchUnique1", [] { return LoadGrid("bench36/unique-1.sdk"); }},
    {"BenchUnique3", [] { return LoadGrid("bench36/unique-3.sdk"); }},
    {"BenchHardUnique1", [] { return LoadGrid("bench36/hard-unique-1.sdk"); }},
    {"Moyen1", [] { return LoadGrid("moyen-1.sdk"); }},
    {"Difficile1", [] { return LoadGrid("difficile-1.sdk"); }},
    {"Extreme1", [] { return LoadGrid("extreme-1.sdk"); }},
    {"GeneratedFacile", [] { return Generated(Level::Facile, 5); }},
    {"GeneratedMoyen", [] { return Generated(Level::Moyen, 5); }},
    {"SeveralSolutions", WithoutRectangle},
};

// The names become part of the test names, so they must be unique within the table and hold no
// hyphen, hence "Moyen1" for moyen-1.sdk.
INSTANTIATE_TEST_SUITE_P(Grids, FacileAndSolutionRun, ::testing::ValuesIn(kUniqueGrids),
                         [](const ::testing::TestParamInfo<NamedGrid>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mosalix::puzzle
