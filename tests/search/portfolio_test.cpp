// The portfolio (portfolio.h): the same verdict whatever the number of
// threads, the same answer for the same number of searches, the verdicts of
// the single search, and the limits.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "portfolio.h"
#include "search.h"
#include "search_grids.h"

namespace {

using namespace mosalix;
using namespace mosalix::search;
using namespace mosalix::search::testing;

Outcome OnThreads(const Cells& givens, int threads, Limits limits = {}) {
  limits.threads = threads;
  return CountSolutions(givens, limits);
}

struct GridCase {
  const char* label;
  std::function<Cells()> grid;
  Verdict verdict;
};
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.label; }

class PortfolioTest : public ::testing::TestWithParam<GridCase> {};

// 1, 2 and 4 threads, each twice: one answer for the same searches, down
// to the two solutions of a grid with several and (there) the counts of the
// work; on 1, 2, 4 and 8 threads, the same verdict, and the same solution
// where there is only one. (One thread is one search that switches modes,
// two or more the portfolio: with several solutions, the two handed out
// may differ between one thread and two.)
TEST_P(PortfolioTest, GivesOneAnswerForTheSameSearches) {
  const Cells givens = GetParam().grid();
  const Outcome one = OnThreads(givens, 1);
  ASSERT_EQ(one.verdict, GetParam().verdict);
  const auto expectWellFormed = [&](const Outcome& o, int threads) {
    if (o.verdict == Verdict::One || o.verdict == Verdict::Several) {
      EXPECT_TRUE(IsSolution(givens, o.solution)) << threads;
    }
    if (o.verdict == Verdict::Several) {
      EXPECT_TRUE(IsSolution(givens, o.second)) << threads;
      EXPECT_NE(o.solution, o.second) << threads;
    } else {
      EXPECT_EQ(o.second, Cells{}) << threads;
    }
    if (o.verdict == Verdict::None) {
      EXPECT_EQ(o.solution, Cells{}) << threads;
    }
  };
  const auto expectSame = [&](const Outcome& a, const Outcome& b, int threads) {
    EXPECT_EQ(a.verdict, b.verdict) << threads;
    EXPECT_EQ(a.solution, b.solution) << threads;
    EXPECT_EQ(a.second, b.second) << threads;
    if (a.verdict == Verdict::Several) {
      EXPECT_EQ(a.stats.conflicts, b.stats.conflicts) << threads;
      EXPECT_EQ(a.stats.decisions, b.stats.decisions) << threads;
    }
  };
  expectWellFormed(one, 1);
  expectSame(one, OnThreads(givens, 1), 1);
  const Outcome two = OnThreads(givens, 2);
  expectWellFormed(two, 2);
  expectSame(two, OnThreads(givens, 2), 2);
  const Outcome four = OnThreads(givens, 4);
  expectWellFormed(four, 4);
  expectSame(four, OnThreads(givens, 4), 4);
  const Outcome eight = OnThreads(givens, 8);
  expectWellFormed(eight, 8);
  for (const auto& [threads, other] : {std::pair{2, two}, std::pair{4, four}, std::pair{8, eight}}) {
    EXPECT_EQ(other.verdict, one.verdict) << threads;
    if (one.verdict == Verdict::One) {
      EXPECT_EQ(other.solution, one.solution) << threads;
    }
  }
  // The single search's verdict, and its solution where there is only one.
  const Outcome single = CountSolutions(givens);
  EXPECT_EQ(single.verdict, one.verdict);
  if (single.verdict == Verdict::One) {
    EXPECT_EQ(single.solution, one.solution);
  }
}

Cells WithConflict() {
  Cells cells = WithoutRectangle();
  At(cells, 0, 0) = At(cells, 0, 1);
  return cells;
}

INSTANTIATE_TEST_SUITE_P(
    Grids, PortfolioTest,
    ::testing::Values(
        GridCase{"singles_finish", [] { return LoadGrid("bench36/unique-1.sdk"); }, Verdict::One},
        GridCase{"unique_after_search", [] { return LoadGrid("small-10.sdk"); }, Verdict::One},
        GridCase{"two_solutions", WithoutRectangle, Verdict::Several},
        GridCase{"givens_in_conflict", WithConflict, Verdict::None},
        GridCase{"no_candidate", NoCandidateGrid, Verdict::None},
        GridCase{"no_solution_by_search", [] { return LoadGrid("bench36/changed-1.sdk"); }, Verdict::None},
        GridCase{"several_first_round", [] { return LoadGrid("bench36/rand-k40-1.sdk"); }, Verdict::Several},
        // More than the first round: every search runs; with one solution,
        // the first search to decide ends the others, mid-round on 2 or 4 threads.
        GridCase{"several_later_round", [] { return LoadGrid("bench36/changed-2.sdk"); }, Verdict::Several},
        GridCase{"one_later_round", [] { return LoadGrid("bench36/hard-unique-1.sdk"); }, Verdict::One},
        GridCase{"several_random_45", [] { return LoadGrid("bench36/rand-k45-1.sdk"); }, Verdict::Several}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.label); });

// Where search 0 alone needs more than the first round, the answer is not
// simply search 0's: another search decided first (fewer conflicts in all).
TEST(Portfolio, TakesTheAnswerOfTheSearchThatDecidedFirst) {
  const Cells givens = LoadGrid("bench36/rand-k50-1.sdk");
  const Outcome single = CountSolutions(givens);
  const Outcome portfolio = OnThreads(givens, 2);
  ASSERT_EQ(portfolio.verdict, Verdict::Several);
  EXPECT_LT(portfolio.stats.conflicts, single.stats.conflicts);
}

// One thread: one search, which is the single search (threads 0) until its
// first focused stretch ends, and switches to stretches without restarts
// after it. A grid decided within that stretch gets the single search's
// answer and work, to the conflict; a longer one the same verdict with
// other work (the switch happened): the one solution the same, several
// solutions each checked.
TEST(Portfolio, OneThreadIsOneSearchThatSwitchesModes) {
  const auto same = [](const Outcome& a, const Outcome& b) {
    return a.verdict == b.verdict && a.solution == b.solution && a.second == b.second &&
           a.stats.conflicts == b.stats.conflicts && a.stats.decisions == b.stats.decisions;
  };
  const Cells early = LoadGrid("bench36/rand-k40-1.sdk");
  const Outcome single = CountSolutions(early);
  ASSERT_LT(single.stats.conflicts, 2000u);
  EXPECT_TRUE(same(single, OnThreads(early, 1)));
  for (const char* file : {"bench36/hard-unique-1.sdk", "bench36/rand-k50-1.sdk"}) {
    const Cells givens = LoadGrid(file);
    const Outcome alone = CountSolutions(givens), one = OnThreads(givens, 1);
    EXPECT_EQ(one.verdict, alone.verdict) << file;
    EXPECT_NE(one.stats.conflicts, alone.stats.conflicts) << file;
    if (alone.verdict == Verdict::One) {
      EXPECT_EQ(one.solution, alone.solution) << file;
    }
    if (one.verdict == Verdict::Several) {
      EXPECT_TRUE(IsSolution(givens, one.solution) && IsSolution(givens, one.second)) << file;
      EXPECT_NE(one.solution, one.second) << file;
    }
  }
}

// The budget bounds each search: every one of them spends it (one thread,
// one search). Undecided, the solution handed out is search 0's, whatever
// the other searches.
TEST(Portfolio, AConflictBudgetEndsUndecidedAlikeOnAnyThreads) {
  Limits limits;
  limits.conflicts = 500;
  const Outcome one = OnThreads(LoadGrid("bench36/rand-k50-2.sdk"), 1, limits);
  const Outcome four = OnThreads(LoadGrid("bench36/rand-k50-2.sdk"), 4, limits);
  EXPECT_EQ(one.verdict, Verdict::Undecided);
  EXPECT_EQ(one.stats.conflicts, 500u);
  EXPECT_EQ(four.verdict, Verdict::Undecided);
  EXPECT_EQ(four.stats.conflicts, 500u * 4);
  EXPECT_EQ(one.solution, four.solution);
}

TEST(Portfolio, ATimeLimitEndsUndecided) {
  Limits limits;
  limits.seconds = 0.2;
  const Outcome o = OnThreads(PigeonholeGrid(), 2, limits);
  EXPECT_EQ(o.verdict, Verdict::Undecided);
  EXPECT_EQ(o.solution, Cells{});
  EXPECT_GE(o.stats.seconds, 0.2);
}

TEST(Portfolio, ARaisedStopFlagEndsUndecided) {
  std::atomic<bool> stop{true};
  Limits limits;
  limits.stop = &stop;
  EXPECT_EQ(OnThreads(PigeonholeGrid(), 4, limits).verdict, Verdict::Undecided);
}

// Progress comes on the calling thread, the searches' conflicts together;
// the stop flag raised there (as Ctrl-C would) ends every search.
TEST(Portfolio, TheStopFlagRaisedDuringTheSearchEndsIt) {
  std::atomic<bool> stop{false};
  int reports = 0;
  Limits limits;
  limits.stop = &stop;
  limits.progress = [&](const Stats& stats) {
    ++reports;
    EXPECT_GT(stats.seconds, 0.0);
    stop = true;
  };
  const Outcome o = OnThreads(PigeonholeGrid(), 4, limits);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(o.verdict, Verdict::Undecided);
}

// A search per thread, kMaxPortfolioSearches at most (on one thread the
// single search, which CountSolutions runs without the portfolio).
TEST(Portfolio, SearchesFollowTheThreadsWithinBounds) {
  const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {3, 3}, {kMaxPortfolioSearches, kMaxPortfolioSearches},
                                       {64, kMaxPortfolioSearches}};
  for (const auto& [threads, searches] : cases) {
    EXPECT_EQ(PortfolioThreads(threads), std::min(threads, kMaxPortfolioSearches)) << threads;
    EXPECT_EQ(PortfolioSearches(threads), searches) << threads;
  }
  EXPECT_GE(PortfolioThreads(0), 1);
  EXPECT_LE(PortfolioThreads(0), kMaxPortfolioSearches);
}

// "Every core" is every core this process may run on: one, once its
// affinity is narrowed to one (as taskset or a container's cpuset do).
TEST(Portfolio, EveryCoreMeansTheCoresThisProcessMayUse) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  EXPECT_LE(UsableCores(), CPU_COUNT(&before));
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int cores = UsableCores(), threads = PortfolioThreads(0);
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(cores, 1);
  EXPECT_EQ(threads, 1);
}

TEST(Portfolio, AByteThatIsNotASymbolIsRefused) {
  Cells cells{};
  cells[5] = '!';
  EXPECT_THROW(OnThreads(cells, 2), std::invalid_argument);
}

}  // namespace
