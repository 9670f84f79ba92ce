// Clauses handed between searches of one grid (cdcl.h): what a search hands
// on follows from the givens alone, and what it takes in acts at level 0.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "cdcl.h"
#include "search.h"
#include "search_grids.h"
#include "singles.h"
#include "symbols.h"

namespace {

using namespace mosalix;
using namespace mosalix::search;
using namespace mosalix::search::testing;

// A search of `givens` from its singles, ready to Solve.
struct Started {
  Limits limits;
  Stats stats;
  SinglesGrid singles;
  Cdcl solver;

  explicit Started(const Cells& givens, std::uint64_t conflicts = 0) {
    limits.conflicts = conflicts;
    if (PlaceSingles(givens, singles) != SinglesResult::Stuck) throw std::logic_error("the singles decide this grid");
    solver.Reset(&limits, &stats, std::chrono::steady_clock::now());
    if (!solver.SetStart(singles)) throw std::logic_error("contradiction at the start");
  }
};

bool Satisfies(const Cells& grid, const std::vector<Lit>& clause) {
  for (Lit l : clause) {
    const int v = VarOf(l);
    const bool holds = grid[static_cast<std::size_t>(v / kSymbolCount)] == IndexSymbolChar(v % kSymbolCount);
    if (holds != IsNeg(l)) return true;
  }
  return false;
}

// The placements of `solution` on the cells that `givens` leaves empty.
std::vector<Lit> Placements(const Cells& givens, const Cells& solution) {
  std::vector<Lit> lits;
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (givens[static_cast<std::size_t>(cell)] == '\0') {
      lits.push_back(PosLit(VarOfCell(cell, SymbolIndex(solution[static_cast<std::size_t>(cell)]) - 1)));
    }
  }
  return lits;
}

// Every clause handed on is short, and holds in the grid's only solution;
// once a solution is blocked, what the search learns is not handed on.
TEST(ClauseSharing, HandsOnShortClausesThatFollowFromTheGivens) {
  const Cells givens = LoadGrid("bench36/hard-unique-1.sdk");
  const Cells solution = LoadGrid("bench36/hard-unique-1.solution.sdk");
  Started s(givens, 3000);
  std::vector<SharedClause> sink;
  s.solver.SetExport(&sink);
  ASSERT_EQ(s.solver.Solve(), Cdcl::Result::Interrupted);
  ASSERT_FALSE(sink.empty());
  for (const SharedClause& c : sink) {
    EXPECT_TRUE(c.lits.size() <= Cdcl::kShareSize || c.lbd <= 2) << c.lits.size() << " literals, LBD " << c.lbd;
    EXPECT_TRUE(Satisfies(solution, c.lits));
  }

  // A grid with several solutions: the first blocked, the search goes on for another.
  const Cells several = LoadGrid("bench36/rand-k45-1.sdk");
  Started t(several);
  std::vector<SharedClause> learned;
  t.solver.SetExport(&learned);
  ASSERT_EQ(t.solver.Solve(), Cdcl::Result::Sat);
  const Cells first = t.solver.Model();
  const std::size_t before = learned.size();
  const std::uint64_t conflicts = t.stats.conflicts;
  ASSERT_TRUE(t.solver.Block(first));
  ASSERT_EQ(t.solver.Solve(), Cdcl::Result::Sat);
  EXPECT_GT(t.stats.conflicts, conflicts);
  EXPECT_EQ(learned.size(), before);
  for (const SharedClause& c : learned) EXPECT_TRUE(Satisfies(first, c.lits));
}

// Units taken in are placed at level 0; a clause false there leaves no
// solution; a long clause is watched like a learned one.
TEST(ClauseSharing, ClausesTakenInActAtLevelZero) {
  const Cells givens = LoadGrid("bench36/rand-k45-1.sdk");
  Started first(givens);
  ASSERT_EQ(first.solver.Solve(), Cdcl::Result::Sat);
  const Cells model = first.solver.Model();
  const std::vector<Lit> placements = Placements(givens, model);

  // Units: the search has nothing left to find.
  Started units(givens);
  for (Lit l : placements) units.solver.Import(SharedClause{1, {l}});
  ASSERT_EQ(units.solver.Solve(), Cdcl::Result::Sat);
  EXPECT_EQ(units.solver.Model(), model);
  EXPECT_EQ(units.stats.conflicts, 0u);
  // A clause whose literals are all false at level 0 now: no solution.
  units.solver.Import(SharedClause{2, {placements[0] ^ 1u, placements[1] ^ 1u}});
  EXPECT_EQ(units.solver.Solve(), Cdcl::Result::Unsat);

  // The clause "some empty cell holds another symbol than in `model`":
  // another solution. (It does not follow from the givens, as a shared
  // clause does; its LBD of 2 keeps the reductions from dropping it.)
  Started other(givens);
  std::vector<Lit> differ;
  for (Lit l : placements) differ.push_back(l ^ 1u);
  other.solver.Import(SharedClause{2, differ});
  ASSERT_EQ(other.solver.Solve(), Cdcl::Result::Sat);
  const Cells second = other.solver.Model();
  EXPECT_TRUE(IsSolution(givens, second));
  EXPECT_NE(second, model);
}

}  // namespace
