// The complete solver: verdicts on grid files and hand-made grids, the
// conflicts among givens, the validator, the limits and determinism.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "search.h"
#include "search_grids.h"
#include "symbols.h"

namespace mosalix::search {

// How gtest shows them.
void PrintTo(Verdict v, std::ostream* os) {
  // The table is read at the enumerator's numeric value, so its order must match the declaration
  // of Verdict. A verdict added there needs a name here too, or the read runs past the array.
  static const char* const names[] = {"None", "One", "Several", "Undecided"};
  *os << names[static_cast<int>(v)];
}
// The cells are printed as the Conflict holds them, by index, while the test tables below name
// cells by number from 1. Keep that in mind when matching a failure message to its case.
void PrintTo(const Conflict& c, std::ostream* os) {
  // Indexed by the numeric value of UnitKind, under the same rule as the verdict names above: same
  // order, one name per kind.
  static const char* const units[] = {"row", "column", "box"};
  *os << units[static_cast<int>(c.unit)] << ' ' << c.index << ' ' << c.symbol << ' ' << c.first << '/' << c.second;
}

}  // namespace mosalix::search

namespace {

using namespace mosalix;
using namespace mosalix::search;
using namespace mosalix::search::testing;

// ---------------------------------------------------------------------------
// Verdicts on grid files, with the solution where the folder holds it.

struct FileCase {
  const char* grid;      // under tests/grids
  Verdict verdict;
  const char* solution;  // the file of the only solution, or nullptr
};
// Without this overload gtest would show the struct as raw bytes. It finds the function through
// the argument's namespace, so it must stay in the namespace of FileCase.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.grid; }

class FileVerdictTest : public ::testing::TestWithParam<FileCase> {};

// Each case loads its grid, counts the solutions without limits and checks as much of the outcome
// as its verdict promises: valid solutions for One and Several, two different ones for Several, an
// empty grid for None.
TEST_P(FileVerdictTest, CountsTheSolutions) {
  const FileCase& c = GetParam();
  const Cells givens = LoadGrid(c.grid);
  const Outcome o = CountSolutions(givens);
  // A wrong verdict ends the test here, because the checks below choose what to look at by the
  // expected verdict.
  ASSERT_EQ(o.verdict, c.verdict);
  if (c.verdict == Verdict::One || c.verdict == Verdict::Several) {
    EXPECT_TRUE(IsSolution(givens, o.solution));
  }
  if (c.verdict == Verdict::Several) {
    EXPECT_TRUE(IsSolution(givens, o.second));
    EXPECT_NE(o.solution, o.second);
  }
  // This is stricter than IsSolution: with a single solution the solver has no choice, so its grid
  // must equal the stored one cell for cell. The cases with several solutions carry nullptr, as
  // either of many grids would be right.
  if (c.solution != nullptr) {
    EXPECT_EQ(o.solution, LoadGrid(c.solution));
  }
  if (c.verdict == Verdict::None) {
    EXPECT_EQ(o.solution, Cells{});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Grids, FileVerdictTest,
    ::testing::Values(FileCase{"small-10.sdk", Verdict::One, "small-10.solution.sdk"},
                      FileCase{"singles-685.sdk", Verdict::One, "singles-685.solution.sdk"},
                      FileCase{"bench36/unique-1.sdk", Verdict::One, "bench36/unique-1.solution.sdk"},
                      FileCase{"bench36/unique-2.sdk", Verdict::One, "bench36/unique-2.solution.sdk"},
                      FileCase{"bench36/unique-3.sdk", Verdict::One, "bench36/unique-3.solution.sdk"},
                      FileCase{"bench36/changed-1.sdk", Verdict::None, nullptr},
                      FileCase{"bench36/changed-2.sdk", Verdict::Several, nullptr},
                      FileCase{"bench36/hard-unique-1.sdk", Verdict::One, "bench36/hard-unique-1.solution.sdk"},
                      FileCase{"bench36/rand-k30-1.sdk", Verdict::Several, nullptr},
                      FileCase{"bench36/rand-k35-2.sdk", Verdict::Several, nullptr},
                      FileCase{"bench36/rand-k40-1.sdk", Verdict::Several, nullptr},
                      FileCase{"bench36/rand-k45-2.sdk", Verdict::Several, nullptr},
                      FileCase{"bench36/rand-k50-2.sdk", Verdict::Several, nullptr},
                      FileCase{"bench36/rand-k55-1.sdk", Verdict::Several, nullptr},
                      FileCase{"stalls.sdk", Verdict::Several, nullptr}),
    [](const ::testing::TestParamInfo<FileCase>& info) {
      // gtest takes only letters, digits and underscores in a test name, so the path is rewritten:
      // "bench36/rand-k30-1.sdk" becomes "bench36_rand_k30_1_sdk". Two paths that differ only in
      // punctuation would end up with the same name, which gtest rejects.
      std::string name = info.param.grid;
      for (char& ch : name) {
        // The cast matters where char is signed: isalnum is undefined for a negative value other
        // than EOF.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// ---------------------------------------------------------------------------
// Hand-made grids on the formula grid.

// A bench puzzle with one given changed to a symbol its units lack: the
// singles stop and the search must decide (verdicts as cadical gives them).
struct ChangedCase {
  const char* label;
  const char* grid;
  // The cell number counts from 1 along the rows, as Changed expects. Cell 78 is index 77 = 2 * 36
  // + 5, so row 2, column 5.
  int cell;
  char symbol;
  Verdict verdict;
};
void PrintTo(const ChangedCase& c, std::ostream* os) { *os << c.label; }

class ChangedGivenTest : public ::testing::TestWithParam<ChangedCase> {};

// The test closes off the two ways to a verdict that need no search: the changed given must not
// clash with another given, and the count must report at least one conflict met while searching.
TEST_P(ChangedGivenTest, IsDecidedBySearch) {
  const ChangedCase& c = GetParam();
  const Cells givens = Changed(LoadGrid(c.grid), c.cell, c.symbol);
  // If the new symbol clashed with another given, the verdict None would follow from the givens
  // alone and the case would say nothing about the search.
  ASSERT_TRUE(FindConflicts(givens).empty());
  const Outcome o = CountSolutions(givens);
  EXPECT_EQ(o.verdict, c.verdict);
  EXPECT_GT(o.stats.conflicts, 0u) << "decided without a search";
  // The cases expect None, One or Several, so anything but None comes with a solution to check. A
  // case expecting Undecided would need its own branch.
  if (c.verdict != Verdict::None) {
    EXPECT_TRUE(IsSolution(givens, o.solution));
  }
  if (c.verdict == Verdict::Several) {
    EXPECT_TRUE(IsSolution(givens, o.second));
    EXPECT_NE(o.solution, o.second);
  }
}

// The first three cases change one given of the same puzzle, and the place and symbol of the
// change decide between none, one and several solutions.
INSTANTIATE_TEST_SUITE_P(
    Grids, ChangedGivenTest,
    ::testing::Values(ChangedCase{"none", "bench36/unique-3.sdk", 8, '5', Verdict::None},
                      ChangedCase{"one", "bench36/unique-3.sdk", 78, '5', Verdict::One},
                      ChangedCase{"several", "bench36/unique-3.sdk", 50, '0', Verdict::Several},
                      ChangedCase{"none_in_a_random_grid", "bench36/rand-k55-1.sdk", 148, 'P', Verdict::None}),
    [](const ::testing::TestParamInfo<ChangedCase>& info) { return std::string(info.param.label); });

TEST(HandMadeGrids, AFullValidGridIsItsOwnOnlySolution) {
  const Cells full = FormulaGrid();
  const Outcome o = CountSolutions(full);
  EXPECT_EQ(o.verdict, Verdict::One);
  // With no empty cell there is nothing to choose, so the solution must be the input itself.
  EXPECT_EQ(o.solution, full);
}

TEST(HandMadeGrids, OneEmptyCellOfAFullGridHasOneSolution) {
  Cells cells = FormulaGrid();
  // The other 35 cells of row 17 are still given, so just one symbol is left for this cell and the
  // solution must be the formula grid again.
  At(cells, 17, 18) = '\0';
  const Outcome o = CountSolutions(cells);
  EXPECT_EQ(o.verdict, Verdict::One);
  EXPECT_EQ(o.solution, FormulaGrid());
}

TEST(HandMadeGrids, ASwappableRectangleGivesTheTwoSolutions) {
  const Cells givens = WithoutRectangle();
  const Outcome o = CountSolutions(givens);
  ASSERT_EQ(o.verdict, Verdict::Several);
  Cells swapped = FormulaGrid();
  std::swap(At(swapped, 0, 0), At(swapped, 0, 18));
  std::swap(At(swapped, 3, 0), At(swapped, 3, 18));
  // Which of the two solutions the search meets first is not part of the contract, so both orders
  // pass.
  EXPECT_TRUE((o.solution == FormulaGrid() && o.second == swapped) ||
              (o.solution == swapped && o.second == FormulaGrid()));
}

TEST(HandMadeGrids, ACellWithNoCandidateAndNoConflictHasNoSolution) {
  const Cells cells = NoCandidateGrid();
  // With no clash among the givens, the None below has to come from the cell (0,0) that is left
  // without a candidate.
  ASSERT_TRUE(FindConflicts(cells).empty());
  const Outcome o = CountSolutions(cells);
  EXPECT_EQ(o.verdict, Verdict::None);
  EXPECT_EQ(o.solution, Cells{});
}

TEST(HandMadeGrids, GivensInConflictHaveNoSolution) {
  Cells cells = WithoutRectangle();
  // The free corner takes its right neighbour's symbol, so row 0 and box 0 both hold that symbol
  // twice before any search begins.
  At(cells, 0, 0) = At(cells, 0, 1);
  const Outcome o = CountSolutions(cells);
  EXPECT_EQ(o.verdict, Verdict::None);
}

TEST(HandMadeGrids, AnEmptyGridHasSeveralSolutions) {
  // Nothing is given, so any valid grid will do. This is the input with the fewest constraints the
  // solver can get.
  const Outcome o = CountSolutions(Cells{});
  ASSERT_EQ(o.verdict, Verdict::Several);
  EXPECT_TRUE(IsSolution(Cells{}, o.solution));
  EXPECT_TRUE(IsSolution(Cells{}, o.second));
  EXPECT_NE(o.solution, o.second);
}

TEST(HandMadeGrids, AByteThatIsNotASymbolIsRefused) {
  Cells cells{};
  // Symbols are the digits and the capital letters. A lower-case letter is neither read as its
  // capital nor taken for an empty cell: the call throws.
  cells[5] = 'a';
  EXPECT_THROW(CountSolutions(cells), std::invalid_argument);
}

// ---------------------------------------------------------------------------
// Conflicts among the givens.

// The conflict of cells numbered `first` and `second` (1..1296): FindConflicts
// names them by index.
Conflict Numbered(UnitKind unit, int index, char symbol, int first, int second) {
  // Only the cells are converted from numbers. The unit's index already counts from 0, so row 0
  // with cells 1 and 36 means the two ends of the first row.
  return {unit, index, symbol, CellIndexOf(first), CellIndexOf(second)};
}

struct ConflictCase {
  const char* label;
  std::vector<std::pair<int, char>> givens;  // cell number, symbol
  // Compared as a whole vector, so order counts: rows, then columns, then boxes, and within a pair
  // the cell with the lower number first.
  std::vector<Conflict> expected;
};
void PrintTo(const ConflictCase& c, std::ostream* os) { *os << c.label; }

class ConflictTest : public ::testing::TestWithParam<ConflictCase> {};

// The givens are placed on an otherwise empty grid, and the result must equal the expected list
// exactly: a missing, extra or reordered pair fails.
TEST_P(ConflictTest, NamesEveryPairInOrder) {
  Cells cells{};
  // Cell numbers start at 1 and the array at 0, so cell 1296 lands in the last element, 1295.
  for (const auto& [n, symbol] : GetParam().givens) cells[static_cast<std::size_t>(n - 1)] = symbol;
  EXPECT_EQ(FindConflicts(cells), GetParam().expected);
}

// Several cases list their givens out of order, so the expected order must come from the grid and
// not from the order of entry. Three equal symbols in a row make three pairs: cells 73, 80 and 100
// have indexes 72, 79 and 99, all in row 2 but in columns 0, 7 and 27, hence in different boxes,
// and no box pair is added.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ConflictTest,
    ::testing::Values(
        ConflictCase{"none_in_a_valid_grid_part", {{1, 'A'}, {2, 'B'}, {37, 'C'}, {43, 'A'}}, {}},
        ConflictCase{"row_far_apart", {{1, 'Z'}, {36, 'Z'}}, {Numbered(UnitKind::Row, 0, 'Z', 1, 36)}},
        ConflictCase{"column_far_apart", {{36, '7'}, {1296, '7'}}, {Numbered(UnitKind::Column, 35, '7', 36, 1296)}},
        // Cells 8 (row 0, column 7) and 43 (row 1, column 6) share box 1 only.
        ConflictCase{"box_only", {{43, 'Q'}, {8, 'Q'}}, {Numbered(UnitKind::Box, 1, 'Q', 8, 43)}},
        // Cells 1 and 2 share row 0 and box 0: one pair for each unit.
        ConflictCase{"row_and_box", {{2, '0'}, {1, '0'}}, {Numbered(UnitKind::Row, 0, '0', 1, 2), Numbered(UnitKind::Box, 0, '0', 1, 2)}},
        ConflictCase{"three_in_a_row",
                     {{80, 'K'}, {73, 'K'}, {100, 'K'}},
                     {Numbered(UnitKind::Row, 2, 'K', 73, 80), Numbered(UnitKind::Row, 2, 'K', 73, 100), Numbered(UnitKind::Row, 2, 'K', 80, 100)}},
        ConflictCase{"rows_before_columns_before_boxes",
                     {{43, 'D'}, {1226, 'C'}, {1261, 'B'}, {2, 'C'}, {1296, 'B'}, {8, 'D'}},
                     {Numbered(UnitKind::Row, 35, 'B', 1261, 1296),
                      Numbered(UnitKind::Column, 1, 'C', 2, 1226),
                      Numbered(UnitKind::Box, 1, 'D', 8, 43)}}),
    [](const ::testing::TestParamInfo<ConflictCase>& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// The validator.

struct BrokenCase {
  const char* label;
  // A plain function pointer, so the lambdas in the table cannot capture anything. It gets both
  // grids by reference and may edit either.
  void (*breakIt)(Cells& givens, Cells& grid);
};
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.label; }

class ValidatorTest : public ::testing::TestWithParam<BrokenCase> {};

TEST(Validator, TakesAFullGridThatKeepsItsGivens) {
  EXPECT_TRUE(IsSolution(WithoutRectangle(), FormulaGrid()));
  // Empty givens ask nothing of the grid, which leaves only the check that it is a valid full
  // grid.
  EXPECT_TRUE(IsSolution(Cells{}, FormulaGrid()));
}

TEST_P(ValidatorTest, RefusesABrokenSolution) {
  Cells givens = WithoutRectangle();
  Cells grid = FormulaGrid();
  // The untouched pair must pass first, so that the refusal below can only be due to the edit.
  // Both grids are local copies, and no case sees another's changes.
  ASSERT_TRUE(IsSolution(givens, grid));
  GetParam().breakIt(givens, grid);
  EXPECT_FALSE(IsSolution(givens, grid));
}

INSTANTIATE_TEST_SUITE_P(
    Broken, ValidatorTest,
    ::testing::Values(
        BrokenCase{"empty_cell", [](Cells&, Cells& g) { At(g, 20, 20) = '\0'; }},
        BrokenCase{"not_a_symbol", [](Cells&, Cells& g) { At(g, 35, 35) = 'z'; }},
        BrokenCase{"space_for_empty", [](Cells&, Cells& g) { At(g, 0, 0) = ' '; }},
        // Two cells of one row exchanged: rows stay whole, the columns do not.
        BrokenCase{"columns_broken", [](Cells&, Cells& g) { std::swap(At(g, 5, 1), At(g, 5, 2)); }},
        // Two whole rows of different bands exchanged: rows and columns whole, boxes broken.
        BrokenCase{"boxes_broken_only",
                   [](Cells&, Cells& g) {
                     for (int c = 0; c < kSide; ++c) std::swap(At(g, 0, c), At(g, 6, c));
                   }},
        // Two whole columns exchanged inside one box column: still a solution,
        // but not of givens that keep the old symbols there.
        BrokenCase{"given_not_kept",
                   [](Cells& givens, Cells& g) {
                     At(givens, 9, 1) = At(g, 9, 1);
                     for (int r = 0; r < kSide; ++r) std::swap(At(g, r, 1), At(g, r, 2));
                   }},
        BrokenCase{"symbol_twice_in_a_row", [](Cells&, Cells& g) { At(g, 7, 7) = At(g, 7, 8); }}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// A solution other than a known one, and the swap of two symbols that gives
// one without a search.

struct OtherCase {
  const char* label;
  // A function instead of a grid, so a file is read when its test runs. A file that cannot be
  // loaded then fails that test by its exception, not the building of the case table.
  Cells (*givens)();
  Verdict expected;  // One: the known solution is the only one; Several: there is another
};
void PrintTo(const OtherCase& c, std::ostream* os) { *os << c.label; }

class OtherSolutionTest : public ::testing::TestWithParam<OtherCase> {};

// The count supplies both the expected answer and the known solutions. FindOtherSolution is then
// asked, for each known solution and with each way of searching, for a different one: two searches
// for a grid with one solution, four for a grid with several.
TEST_P(OtherSolutionTest, FindsOneExactlyWhenTheCountSaysSeveral) {
  const OtherCase& c = GetParam();
  const Cells givens = c.givens();
  const Outcome counted = CountSolutions(givens);
  ASSERT_EQ(counted.verdict, c.expected);
  // Either solution of the count may be the known one.
  std::vector<Cells> knowns{counted.solution};
  // The second grid holds a solution only under the verdict Several; otherwise it would be refused
  // as a known solution.
  if (c.expected == Verdict::Several) knowns.push_back(counted.second);
  for (const OtherSearch how : {OtherSearch::OneSearch, OtherSearch::FreshStarts}) {
    for (const Cells& known : knowns) {
      const OtherOutcome o = FindOtherSolution(givens, known, {}, how);
      // The verdict speaks of the givens, not of the number of grids found here: One means that
      // the known solution has no rival, Several that another was found.
      EXPECT_EQ(o.verdict, c.expected);
      if (c.expected == Verdict::Several) {
        EXPECT_TRUE(IsSolution(givens, o.solution));
        EXPECT_NE(o.solution, known);
      } else {
        EXPECT_EQ(o.solution, Cells{});
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Grids, OtherSolutionTest,
    ::testing::Values(OtherCase{"unique_hard_puzzle", [] { return LoadGrid("bench36/hard-unique-1.sdk"); }, Verdict::One},
                      OtherCase{"unique_puzzle", [] { return LoadGrid("bench36/unique-3.sdk"); }, Verdict::One},
                      OtherCase{"full_grid", FormulaGrid, Verdict::One},
                      OtherCase{"rectangle_of_two_symbols", WithoutRectangle, Verdict::Several},
                      OtherCase{"several_solutions", [] { return LoadGrid("bench36/changed-2.sdk"); }, Verdict::Several},
                      OtherCase{"random_grid", [] { return LoadGrid("bench36/rand-k50-2.sdk"); }, Verdict::Several}),
    [](const ::testing::TestParamInfo<OtherCase>& info) { return std::string(info.param.label); });

// The budget counts the conflicts of every fresh start together, the one
// it cuts short included (1,000 ends the first exactly).
TEST(OtherSolution, AConflictBudgetEndsUndecided) {
  // The puzzle has a single solution, so the search can only end by proving that there is no other
  // or by running out of budget. All four budgets must be too small for that proof.
  for (const std::uint64_t budget : {1u, 1000u, 1500u, 5000u}) {
    Limits limits;
    limits.conflicts = budget;
    const OtherOutcome o = FindOtherSolution(LoadGrid("bench36/hard-unique-1.sdk"),
                                             LoadGrid("bench36/hard-unique-1.solution.sdk"), limits, OtherSearch::FreshStarts);
    EXPECT_EQ(o.verdict, Verdict::Undecided) << budget;
    // Exact equality: the search may neither overshoot the budget nor lose the conflicts of
    // earlier starts from the count.
    EXPECT_EQ(o.stats.conflicts, budget);
  }
}

TEST(OtherSolution, AKnownGridThatIsNotASolutionIsRefused) {
  Cells wrong = FormulaGrid();
  // Row 0 keeps its symbols, but columns 0 and 1 now each hold one twice. The givens below are
  // empty, so the grid is refused for itself and not for a given it fails to keep.
  std::swap(At(wrong, 0, 0), At(wrong, 0, 1));
  EXPECT_THROW(FindOtherSolution(Cells{}, wrong), std::invalid_argument);
  EXPECT_THROW(FindOtherSolution(WithoutRectangle(), Cells{}), std::invalid_argument);
}

TEST(Swap, FindsTheRectangleOfTwoSymbols) {
  Cells swapped = FormulaGrid();
  std::swap(At(swapped, 0, 0), At(swapped, 0, 18));
  std::swap(At(swapped, 3, 0), At(swapped, 3, 18));
  // The givens allow exactly two solutions, so the neighbour of the one passed in can only be the
  // other, and the whole grid can be compared.
  EXPECT_EQ(SwapNeighbour(WithoutRectangle(), FormulaGrid()), std::optional<Cells>(swapped));
}

TEST(Swap, FindsNothingWhenEverySwapTouchesAGiven) {
  Cells givens = WithoutRectangle();
  At(givens, 3, 18) = '0';
  EXPECT_EQ(SwapNeighbour(givens, FormulaGrid()), std::nullopt);
  // A puzzle with one solution can have no neighbour at all, since a swap that kept the givens
  // would be a second solution.
  EXPECT_EQ(SwapNeighbour(LoadGrid("bench36/unique-3.sdk"), LoadGrid("bench36/unique-3.solution.sdk")), std::nullopt);
}

// ---------------------------------------------------------------------------
// Limits, the stop flag and determinism.

// A grid that needs a real search: half its cells given, many solutions.
Cells HardGrid() { return LoadGrid("bench36/rand-k50-2.sdk"); }

TEST(Limits, AConflictBudgetEndsUndecided) {
  Limits limits;
  limits.conflicts = 3;
  const Outcome o = CountSolutions(HardGrid(), limits);
  EXPECT_EQ(o.verdict, Verdict::Undecided);
  // The count must stop at the budget exactly, and so early that no solution has been found yet,
  // which is why the grid below is empty.
  EXPECT_EQ(o.stats.conflicts, 3u);
  EXPECT_EQ(o.solution, Cells{});
}

// A budget that runs out during the proof of uniqueness: the solution found
// comes with the verdict Undecided.
TEST(Limits, AnUnfinishedProofOfUniquenessKeepsTheSolutionFound) {
  const Cells givens = LoadGrid("bench36/hard-unique-1.sdk");
  const Outcome whole = CountSolutions(givens);
  ASSERT_EQ(whole.verdict, Verdict::One);
  // Keeps the reduced budget below at one conflict or more.
  ASSERT_GT(whole.stats.conflicts, 1u);
  Limits limits;
  // This relies on determinism: the second run repeats the first and is cut one conflict before
  // its end. If the whole run took 100 conflicts, this one gets 99, enough to find the solution
  // but not to finish the proof.
  limits.conflicts = whole.stats.conflicts - 1;
  const Outcome cut = CountSolutions(givens, limits);
  EXPECT_EQ(cut.verdict, Verdict::Undecided);
  EXPECT_EQ(cut.stats.conflicts, whole.stats.conflicts - 1);
  EXPECT_EQ(cut.solution, whole.solution);
  EXPECT_EQ(cut.second, Cells{});
}

TEST(Limits, ATimeLimitEndsUndecided) {
  Limits limits;
  limits.seconds = 0.001;
  const Outcome o = CountSolutions(HardGrid(), limits);
  EXPECT_EQ(o.verdict, Verdict::Undecided);
  // A thousand times the limit, so a late look at the clock or a slow machine does not fail the
  // test, while a search that overran by a second or more does.
  EXPECT_LT(o.stats.seconds, 1.0);
}

TEST(Limits, ARaisedStopFlagEndsUndecided) {
  // Raised before the call, so the search has to notice the flag without any progress report.
  // Limits holds only a pointer, so the flag must outlive the call.
  std::atomic<bool> stop{true};
  Limits limits;
  limits.stop = &stop;
  EXPECT_EQ(CountSolutions(HardGrid(), limits).verdict, Verdict::Undecided);
}

// The stop flag raised from the progress report, as a Ctrl-C would while the
// display is on.
TEST(Limits, TheStopFlagRaisedDuringTheSearchEndsIt) {
  std::atomic<bool> stop{false};
  int reports = 0;
  Limits limits;
  limits.stop = &stop;
  // The callback writes to the locals by reference, so they must live until CountSolutions
  // returns.
  limits.progress = [&](const Stats& stats) {
    ++reports;
    EXPECT_GT(stats.seconds, 0.0);
    stop = true;
  };
  // The pigeonhole grid keeps the search running long enough for a report to come; a grid decided
  // sooner would end with none.
  const Outcome o = CountSolutions(PigeonholeGrid(), limits);
  // One report and no more: once the flag is up, the search must end before the next one is due.
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(o.verdict, Verdict::Undecided);
  // The flag is raised only from the report, so this also checks that the first report does not
  // come in the first tenth of a second.
  EXPECT_GE(o.stats.seconds, 0.1);
}

// Each thread keeps its solver between calls: a call after others on this
// thread and a first call on a new thread find the same.
TEST(Determinism, EarlierCallsChangeNothing) {
  const Cells givens = LoadGrid("bench36/rand-k45-1.sdk");
  // The outcome is dropped. The call is there to leave this thread's solver with the traces of
  // another grid.
  CountSolutions(LoadGrid("bench36/changed-2.sdk"));
  const Outcome reused = CountSolutions(givens);
  Outcome fresh;
  // Joined in the same statement, so the result is complete before it is read. The grid was loaded
  // outside, because an exception leaving the thread's function would end the whole program.
  std::thread([&] { fresh = CountSolutions(givens); }).join();
  EXPECT_EQ(reused.verdict, fresh.verdict);
  EXPECT_EQ(reused.solution, fresh.solution);
  EXPECT_EQ(reused.second, fresh.second);
  EXPECT_EQ(reused.stats.decisions, fresh.stats.decisions);
  EXPECT_EQ(reused.stats.conflicts, fresh.stats.conflicts);
  // The counts of work are compared as well as the answers: state left over from an earlier call
  // could change the path of the search and still lead to the same solutions.
  EXPECT_EQ(reused.stats.propagations, fresh.stats.propagations);
}

TEST(Determinism, TwoRunsGiveTheSameOutcome) {
  for (const char* name : {"bench36/rand-k50-2.sdk", "bench36/changed-2.sdk"}) {
    // Two grids with two budgets make four comparisons; under the budget of 50, runs cut short
    // must agree too. The explicit type gives both list elements one type, which the deduction of
    // the list needs.
    for (std::uint64_t budget : {std::uint64_t{0}, std::uint64_t{50}}) {
      Limits limits;
      limits.conflicts = budget;
      const Outcome a = CountSolutions(LoadGrid(name), limits);
      const Outcome b = CountSolutions(LoadGrid(name), limits);
      EXPECT_EQ(a.verdict, b.verdict) << name << ' ' << budget;
      EXPECT_EQ(a.solution, b.solution) << name << ' ' << budget;
      EXPECT_EQ(a.second, b.second) << name << ' ' << budget;
      // The counters must match, but the elapsed seconds are not compared, as they differ from run
      // to run.
      EXPECT_EQ(a.stats.decisions, b.stats.decisions) << name << ' ' << budget;
      EXPECT_EQ(a.stats.conflicts, b.stats.conflicts) << name << ' ' << budget;
      EXPECT_EQ(a.stats.propagations, b.stats.propagations) << name << ' ' << budget;
    }
  }
}

}  // namespace
