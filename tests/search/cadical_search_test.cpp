// The portfolio's search by the CaDiCaL library (cadical_search.h): the
// steps Solve, Model, Block on grids of each verdict, the conflict budget
// that ends a round, the stop flag, and which grids it takes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "cadical_search.h"
#include "search.h"
#include "search_grids.h"
#include "singles.h"

namespace {

using namespace mosalix;
using namespace mosalix::search;
using namespace mosalix::search::testing;

SinglesGrid Stuck(const Cells& givens) {
  SinglesGrid grid;
  EXPECT_EQ(PlaceSingles(givens, grid), SinglesResult::Stuck);
  return grid;
}

struct StepsCase {
  const char* label;
  std::function<Cells()> grid;
  Verdict verdict;
};
void PrintTo(const StepsCase& c, std::ostream* os) { *os << c.label; }

class CadicalSteps : public ::testing::TestWithParam<StepsCase> {};

// Solve, and for a solution, Block it and Solve again: the verdict of the
// grid, each model a solution of the givens, the second another one.
TEST_P(CadicalSteps, CountTheSolutions) {
  const Cells givens = GetParam().grid();
  const SinglesGrid start = Stuck(givens);
  ASSERT_TRUE(CadicalSearch::Fits(start));
  Limits limits;
  Stats stats;
  CadicalSearch search(start, &limits, &stats, std::chrono::steady_clock::now());
  Verdict verdict = Verdict::None;
  if (search.Solve() == CadicalSearch::Result::Sat) {
    const Cells first = search.Model();
    EXPECT_TRUE(IsSolution(givens, first));
    ASSERT_TRUE(search.Block(first));
    verdict = Verdict::One;
    if (search.Solve() == CadicalSearch::Result::Sat) {
      verdict = Verdict::Several;
      EXPECT_TRUE(IsSolution(givens, search.Model()));
      EXPECT_NE(search.Model(), first);
    }
  }
  EXPECT_EQ(verdict, GetParam().verdict);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, CadicalSteps,
    ::testing::Values(StepsCase{"one", [] { return LoadGrid("bench36/hard-unique-1.sdk"); }, Verdict::One},
                      StepsCase{"two", WithoutRectangle, Verdict::Several},
                      // One given changed: singles leave it open, and it has no solution.
                      StepsCase{"none", [] { return Changed(LoadGrid("bench36/hard-unique-1.sdk"), 9, 'R'); },
                                Verdict::None},
                      StepsCase{"several", [] { return LoadGrid("bench36/rand-k45-1.sdk"); }, Verdict::Several}),
    [](const ::testing::TestParamInfo<StepsCase>& info) { return std::string(info.param.label); });

// A round that the budget ends counts the whole budget, whatever the
// library counted, and the next round goes on from there to the same end
// as a search without rounds.
TEST(CadicalSearch, ABudgetEndsARoundAndTheNextGoesOn) {
  const Cells givens = LoadGrid("bench36/hard-unique-1.sdk");
  const SinglesGrid start = Stuck(givens);
  Limits limits;
  limits.conflicts = 100;
  Stats stats;
  CadicalSearch search(start, &limits, &stats, std::chrono::steady_clock::now());
  ASSERT_EQ(search.Solve(), CadicalSearch::Result::Interrupted);
  EXPECT_EQ(stats.conflicts, 100u);
  EXPECT_EQ(search.Solve(), CadicalSearch::Result::Interrupted);  // nothing left of the budget
  limits.conflicts = 0;
  ASSERT_EQ(search.Solve(), CadicalSearch::Result::Sat);
  EXPECT_GT(stats.conflicts, 100u);
  EXPECT_TRUE(IsSolution(givens, search.Model()));
}

TEST(CadicalSearch, TheStopFlagAndTheClockInterrupt) {
  const Cells givens = LoadGrid("bench36/hard-unique-1.sdk");
  const SinglesGrid start = Stuck(givens);
  std::atomic<bool> stop{true};
  Limits limits;
  limits.stop = &stop;
  Stats stats;
  CadicalSearch stopped(start, &limits, &stats, std::chrono::steady_clock::now());
  EXPECT_EQ(stopped.Solve(), CadicalSearch::Result::Interrupted);
  EXPECT_EQ(stats.conflicts, 0u);

  Limits late;
  late.seconds = 0.001;
  Stats lateStats;
  CadicalSearch timed(start, &late, &lateStats, std::chrono::steady_clock::now() - std::chrono::seconds(1));
  EXPECT_EQ(timed.Solve(), CadicalSearch::Result::Interrupted);
}

// Near-minimal puzzles fit; a nearly empty grid's 2.7 million clauses do not.
TEST(CadicalSearch, TakesTheGridsWhoseClausesFit) {
  EXPECT_TRUE(CadicalSearch::Fits(Stuck(LoadGrid("bench36/hard-unique-1.sdk"))));
  EXPECT_FALSE(CadicalSearch::Fits(Stuck(PigeonholeGrid())));
}

}  // namespace
