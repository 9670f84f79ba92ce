// The clauses the searches of a portfolio hand to one another (exchange.h):
// a clause learned after a solution was blocked reaches only the searches
// that blocked the same one, what a search takes in is what the others
// learned up to its clock less the lag, waiting for them if need be, and,
// on a real grid, a clause learned after the block would make a search
// that had not blocked it refute a grid with a solution.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "cdcl.h"
#include "exchange.h"
#include "search_grids.h"
#include "singles.h"

namespace {

using namespace mosalix;
using namespace mosalix::search;
using namespace mosalix::search::testing;

// The clauses of an import, (size, lbd, literals...) each, as lists of literals.
std::vector<std::vector<Lit>> Clauses(const std::vector<Lit>& flat) {
  std::vector<std::vector<Lit>> clauses;
  for (std::size_t i = 0; i < flat.size(); i += 2 + flat[i]) {
    clauses.emplace_back(flat.begin() + static_cast<long>(i + 2), flat.begin() + static_cast<long>(i + 2 + flat[i]));
  }
  return clauses;
}

using Clause = std::vector<Lit>;

TEST(ClauseExchange, AClauseLearnedAfterABlockGoesOnlyToSearchesThatBlockedTheSameSolution) {
  const std::atomic<bool> halt{false};
  ClauseExchange exchange(4, 0, {0, 0, 0, 0});
  const Cells first = FormulaGrid();
  Cells other = first;
  std::swap(At(other, 0, 0), At(other, 0, 1));
  const int blocked = exchange.ContextOf(first);
  EXPECT_NE(blocked, ClauseExchange::kNoContext);
  EXPECT_EQ(exchange.ContextOf(first), blocked);
  EXPECT_NE(exchange.ContextOf(other), blocked);

  const Lit general[] = {4, 9}, afterBlock[] = {7};
  exchange.Export(0, 1, general, 2, 2, ClauseExchange::kNoContext);
  exchange.Export(0, 2, afterBlock, 1, 1, blocked);
  for (int k = 0; k < 4; ++k) exchange.Reached(k, 10);
  // Search 1 has blocked nothing, search 2 the same solution, search 3 another.
  const std::pair<int, std::vector<Clause>> cases[] = {
      {ClauseExchange::kNoContext, {Clause{4, 9}}},
      {blocked, {Clause{4, 9}, Clause{7}}},
      {exchange.ContextOf(other), {Clause{4, 9}}},
  };
  for (int k = 1; k <= 3; ++k) {
    std::vector<Lit> taken;
    ASSERT_TRUE(exchange.Import(k, 5, cases[k - 1].first, taken, halt));
    EXPECT_EQ(Clauses(taken), cases[k - 1].second) << k;
  }
  // Nothing is taken twice, and a search takes nothing of its own.
  std::vector<Lit> again, own;
  ASSERT_TRUE(exchange.Import(2, 6, blocked, again, halt));
  ASSERT_TRUE(exchange.Import(0, 6, blocked, own, halt));
  EXPECT_TRUE(again.empty());
  EXPECT_TRUE(own.empty());
  EXPECT_EQ(exchange.Exported(), 2u);
  EXPECT_EQ(exchange.Imported(), 4u);
}

// At its clock t a search takes what the others stamped up to t - lag, not
// later, and waits for a search that has not reached t - lag yet: what it
// takes does not depend on which thread ran ahead.
TEST(ClauseExchange, ASearchTakesWhatTheOthersLearnedUpToItsClockLessTheLag) {
  const std::atomic<bool> halt{false};
  // Search 1 starts with a clock of 100 (it began after 100 conflicts of search 0).
  ClauseExchange exchange(2, 50, {0, 100});
  const Lit a[] = {10}, b[] = {12}, c[] = {14};
  exchange.Export(0, 100, a, 1, 1, ClauseExchange::kNoContext);
  exchange.Reached(0, 120);
  // Search 1 at its 99th conflict: clock 199, up to 149. Search 0 has only
  // reached 120, so it waits for it, and takes what search 0 learns meanwhile.
  std::vector<Lit> taken;
  std::thread importer([&] { EXPECT_TRUE(exchange.Import(1, 99, ClauseExchange::kNoContext, taken, halt)); });
  exchange.Export(0, 149, b, 1, 1, ClauseExchange::kNoContext);
  exchange.Export(0, 151, c, 1, 1, ClauseExchange::kNoContext);  // later than 149
  exchange.Reached(0, 160);
  importer.join();
  EXPECT_EQ(Clauses(taken), (std::vector<Clause>{{10}, {12}}));
  // Search 0 at 200 takes nothing from search 1 before its clock 150.
  const Lit d[] = {20};
  exchange.Export(1, 60, d, 1, 1, ClauseExchange::kNoContext);  // stamp 160
  exchange.Reached(1, 99);
  std::vector<Lit> early, late;
  ASSERT_TRUE(exchange.Import(0, 200, ClauseExchange::kNoContext, early, halt));
  EXPECT_TRUE(early.empty());
  ASSERT_TRUE(exchange.Import(0, 210, ClauseExchange::kNoContext, late, halt));
  EXPECT_EQ(Clauses(late), (std::vector<Clause>{{20}}));
}

// A search that exports nothing more is not waited for; one that waits
// gives up when its halt flag is raised.
TEST(ClauseExchange, WaitsNeitherForAFinishedSearchNorOnceHalted) {
  ClauseExchange exchange(3, 0, {0, 0, 0});
  exchange.Finish(1);
  std::atomic<bool> halt{false};
  std::vector<Lit> taken;
  bool result = true;
  std::thread importer([&] { result = exchange.Import(0, 1000, ClauseExchange::kNoContext, taken, halt); });
  halt = true;  // search 2 never gets to 1000
  importer.join();
  EXPECT_FALSE(result);
  exchange.Finish(2);
  const std::atomic<bool> calm{false};
  EXPECT_TRUE(exchange.Import(0, 1000, ClauseExchange::kNoContext, taken, calm));
}

// Records what a search learns (every clause of at most kLongest literals),
// and hands nothing in.
struct Recorder final : ClauseSharing {
  std::vector<Clause> learned;
  bool Wants(std::size_t size, int) const override { return size <= ClauseExchange::kLongest; }
  void Learned(const Lit* lits, std::size_t size, int, std::uint64_t) override { learned.emplace_back(lits, lits + size); }
  void Reached(std::uint64_t) override {}
  bool Collect(std::uint64_t, std::vector<Lit>&) override { return true; }
};

// Hands `clauses` in at the first import, and nothing after.
struct Giver final : ClauseSharing {
  std::vector<Clause> clauses;
  bool Wants(std::size_t, int) const override { return false; }
  void Learned(const Lit*, std::size_t, int, std::uint64_t) override {}
  void Reached(std::uint64_t) override {}
  bool Collect(std::uint64_t, std::vector<Lit>& out) override {
    for (const Clause& c : clauses) {
      out.push_back(static_cast<Lit>(c.size()));
      out.push_back(2);
      out.insert(out.end(), c.begin(), c.end());
    }
    clauses.clear();
    return true;
  }
};

bool TrueIn(const Cells& solution, Lit l) {
  const int v = VarOf(l), cell = v / kSymbolCount, s = v % kSymbolCount;
  const bool holds = SymbolIndex(solution[static_cast<std::size_t>(cell)]) - 1 == s;
  return holds != IsNeg(l);
}

// The fault the contexts keep out, on a puzzle with one solution: the
// clauses a search learns while proving there is no other exclude that one
// (they follow from the grid and its blocking clause), and a search that
// took them in without having blocked it refutes a puzzle that has a
// solution. Taking in only what it learned before the block, it finds it.
TEST(ClauseExchange, ClausesLearnedAfterABlockWouldRefuteASolvablePuzzleElsewhere) {
  const Cells givens = LoadGrid("bench36/hard-unique-1.sdk");
  SinglesGrid start;
  ASSERT_EQ(PlaceSingles(givens, start), SinglesResult::Stuck);
  const Limits limits;
  Stats stats;

  Recorder recorder;
  Cdcl a;
  a.Reset(&limits, &stats, std::chrono::steady_clock::now());
  a.SetSharing(&recorder, 1000);
  ASSERT_TRUE(a.SetStart(start));
  ASSERT_EQ(a.Solve(), Cdcl::Result::Sat);
  const Cells solution = a.Model();
  ASSERT_TRUE(IsSolution(givens, solution));
  const std::vector<Clause> before = recorder.learned;
  recorder.learned.clear();
  ASSERT_TRUE(a.Block(solution));
  ASSERT_EQ(a.Solve(), Cdcl::Result::Unsat);
  const std::vector<Clause> after = recorder.learned;
  const auto excludes = [&](const Clause& c) {
    for (const Lit l : c) {
      if (TrueIn(solution, l)) return false;
    }
    return true;
  };
  for (const Clause& c : before) ASSERT_FALSE(excludes(c));  // they follow from the grid alone
  std::size_t excluding = 0;
  for (const Clause& c : after) excluding += excludes(c) ? 1 : 0;
  EXPECT_GT(excluding, 0u);

  // A second search, restarting after each conflict so that it takes them
  // in at level 0 at once.
  const auto second = [&](const std::vector<Clause>& handed) {
    Giver giver;
    giver.clauses = handed;
    Stats secondStats;
    Cdcl b;
    b.Reset(&limits, &secondStats, std::chrono::steady_clock::now());
    b.SetRestartUnit(1);
    b.SetSharing(&giver, 1);
    EXPECT_TRUE(b.SetStart(start, 7));
    const Cdcl::Result result = b.Solve();
    return std::pair{result, result == Cdcl::Result::Sat ? b.Model() : Cells{}};
  };
  EXPECT_EQ(second(after).first, Cdcl::Result::Unsat);  // wrong: the puzzle has a solution
  const auto [result, model] = second(before);
  EXPECT_EQ(result, Cdcl::Result::Sat);
  EXPECT_EQ(model, solution);
}

}  // namespace
