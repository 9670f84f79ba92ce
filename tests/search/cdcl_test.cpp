// The single search's inner steps (cdcl.h) that a verdict alone might not
// show wrong: what probing at level 0 fixes, and the search after it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "cdcl.h"
#include "search.h"
#include "search_grids.h"
#include "singles.h"
#include "symbols.h"

namespace {

using namespace mosalix;
using namespace mosalix::search;
using namespace mosalix::search::testing;

// A search of `givens` started from their singles; false when the singles
// or the start already contradict them.
bool Start(Cdcl& solver, const Cells& givens, const Limits& limits, Stats& stats) {
  SinglesGrid singles;
  if (PlaceSingles(givens, singles) == SinglesResult::Contradiction) return false;
  solver.Reset(&limits, &stats, std::chrono::steady_clock::now());
  return solver.SetStart(singles);
}

// On the hard puzzle, probing fixes more than the start does, and only
// what the one solution holds; the search after it still finds that
// solution and then nothing else. A literal fixed wrongly, or a
// contradiction found where there is a solution, fails here.
TEST(Probing, FixesOnlyWhatTheOneSolutionHolds) {
  const Cells givens = LoadGrid("bench36/hard-unique-1.sdk");
  const Cells solution = LoadGrid("bench36/hard-unique-1.solution.sdk");
  const Limits limits;
  Stats plainStats, probedStats;
  Cdcl plain, probed;
  ASSERT_TRUE(Start(plain, givens, limits, plainStats));
  ASSERT_TRUE(Start(probed, givens, limits, probedStats));
  ASSERT_FALSE(probed.AllFixed());
  ASSERT_TRUE(probed.Probe());
  int more = 0;
  for (int cell = 0; cell < kCellCount; ++cell) {
    const int held = SymbolIndex(solution[static_cast<std::size_t>(cell)]) - 1;
    for (int s = 0; s < kSymbolCount; ++s) {
      const int v = VarOfCell(cell, s), value = probed.FixedValue(v), before = plain.FixedValue(v);
      if (value != 0) {
        EXPECT_EQ(value, s == held ? 1 : -1) << "cell " << cell << " symbol " << s;
      }
      if (before != 0) {
        EXPECT_EQ(value, before) << "cell " << cell << " symbol " << s;
      } else if (value != 0) {
        ++more;
      }
    }
  }
  EXPECT_GT(more, 0) << "probing fixed nothing the start had not";
  ASSERT_EQ(probed.Solve(), Cdcl::Result::Sat);
  EXPECT_EQ(probed.Model(), solution);
  ASSERT_TRUE(probed.Block(solution));
  EXPECT_EQ(probed.Solve(), Cdcl::Result::Unsat);
}

// Grids without a solution and with several: after probing, the search
// gives the verdict that cadical gives (search_test.cpp's changed grids).
struct ProbeCase {
  const char* label;
  std::function<Cells()> grid;
  bool solvable;
};
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.label; }

class ProbeVerdictTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeVerdictTest, TheSearchAfterItKeepsTheVerdict) {
  const Cells givens = GetParam().grid();
  const Limits limits;
  Stats stats;
  Cdcl solver;
  const bool started = Start(solver, givens, limits, stats) && solver.Probe();
  if (!GetParam().solvable) {
    EXPECT_TRUE(!started || solver.Solve() == Cdcl::Result::Unsat);
    return;
  }
  ASSERT_TRUE(started);
  ASSERT_EQ(solver.Solve(), Cdcl::Result::Sat);
  EXPECT_TRUE(IsSolution(givens, solver.Model()));
}

INSTANTIATE_TEST_SUITE_P(
    Grids, ProbeVerdictTest,
    ::testing::Values(ProbeCase{"none", [] { return Changed(LoadGrid("bench36/unique-3.sdk"), 8, '5'); }, false},
                      ProbeCase{"none_in_a_random_grid",
                                [] { return Changed(LoadGrid("bench36/rand-k55-1.sdk"), 148, 'P'); }, false},
                      ProbeCase{"several", [] { return Changed(LoadGrid("bench36/unique-3.sdk"), 50, '0'); }, true},
                      ProbeCase{"several_random_45", [] { return LoadGrid("bench36/rand-k45-1.sdk"); }, true}),
    [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.label); });

}  // namespace
