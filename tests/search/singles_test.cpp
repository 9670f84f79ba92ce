// The singles fast path: its fixpoint is the one the window's "Solution" run
// reaches with its start-up passes (naked and hidden singles in rows, columns
// and boxes), whatever the order in which either places them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "memory_grid.h"
#include "search_grids.h"
#include "singles.h"
#include "solver.h"
#include "symbols.h"

namespace {

using namespace mosalix;
using namespace mosalix::search;
using namespace mosalix::search::testing;

// A grid paired with the outcome PlaceSingles must report for it.
struct SinglesCase {
  const char* label;
  // A function rather than the cells themselves, so a grid is loaded when its test runs, not while
  // the suite is being registered.
  Cells (*grid)();
  SinglesResult result;
};
void PrintTo(const SinglesCase& c, std::ostream* os) { *os << c.label; }

class SinglesTest : public ::testing::TestWithParam<SinglesCase> {};

TEST_P(SinglesTest, ReachesTheFixpointOfTheSolutionRun) {
  const Cells givens = GetParam().grid();
  SinglesGrid grid;
  ASSERT_EQ(static_cast<int>(PlaceSingles(givens, grid)), static_cast<int>(GetParam().result));
  // For a contradiction only the result is checked; the partly filled grid is not compared with a
  // solution run.
  if (GetParam().result == SinglesResult::Contradiction) return;

  MemoryGrid run;
  // MemoryGrid numbers cells from 1 while the arrays start at 0, so cell 1 takes givens[0].
  for (int n = 1; n <= kCellCount; ++n) run.WriteCellText(n, givens[static_cast<std::size_t>(n - 1)]);
  SolutionRun(run);
  int open = 0;
  for (int i = 0; i < kCellCount; ++i) {
    // A negative entry in placed marks an open cell; mapping it to '\0' lets it compare equal to a
    // blank cell of the run.
    const char placed = grid.placed[i] >= 0 ? IndexSymbolChar(grid.placed[i]) : '\0';
    EXPECT_EQ(placed, run.ReadCellText(i + 1)) << "cell " << i + 1;
    if (placed == '\0') {
      ++open;
      // One candidate left would be a naked single not yet placed, and none would be a
      // contradiction, so a stuck grid needs at least two.
      EXPECT_GE(__builtin_popcountll(grid.candidates[i]), 2) << "an open cell left with a single: cell " << i + 1;
    } else {
      // Placing a symbol must narrow the cell's mask to that symbol alone: placed index 3 leaves
      // just Bit(3).
      EXPECT_EQ(grid.candidates[i], Bit(grid.placed[i]));
    }
  }
  EXPECT_EQ(grid.open, open);
  // Checked both ways: Solved requires no open cell, and Stuck requires at least one.
  EXPECT_EQ(open == 0, GetParam().result == SinglesResult::Solved);
}

// The labels become part of the test names, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Grids, SinglesTest,
    ::testing::Values(SinglesCase{"unique_1", [] { return LoadGrid("bench36/unique-1.sdk"); }, SinglesResult::Solved},
                      SinglesCase{"singles_685", [] { return LoadGrid("singles-685.sdk"); }, SinglesResult::Solved},
                      SinglesCase{"stalls", [] { return LoadGrid("stalls.sdk"); }, SinglesResult::Stuck},
                      SinglesCase{"hard_unique_1", [] { return LoadGrid("bench36/hard-unique-1.sdk"); },
                                  SinglesResult::Stuck},
                      SinglesCase{"rand_k50_1", [] { return LoadGrid("bench36/rand-k50-1.sdk"); }, SinglesResult::Stuck},
                      SinglesCase{"empty", [] { return Cells{}; }, SinglesResult::Stuck},
                      SinglesCase{"changed_1", [] { return LoadGrid("bench36/changed-1.sdk"); },
                                  SinglesResult::Contradiction},
                      SinglesCase{"no_candidate", NoCandidateGrid, SinglesResult::Contradiction}),
    [](const ::testing::TestParamInfo<SinglesCase>& info) { return std::string(info.param.label); });

// Compares against a stored solution instead of a solution run. Solved is asserted first, since an
// open cell's negative index has no symbol to look up.
TEST(Singles, PlaceTheOnlySolutionOfAPuzzleMadeForThem) {
  SinglesGrid grid;
  ASSERT_EQ(static_cast<int>(PlaceSingles(LoadGrid("bench36/unique-2.sdk"), grid)), static_cast<int>(SinglesResult::Solved));
  const Cells solution = LoadGrid("bench36/unique-2.solution.sdk");
  for (int i = 0; i < kCellCount; ++i) EXPECT_EQ(IndexSymbolChar(grid.placed[i]), solution[i]) << "cell " << i + 1;
}

}  // namespace
