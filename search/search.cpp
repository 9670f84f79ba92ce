#include "search.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <stdexcept>

#include "cdcl.h"
#include "geometry.h"
#include "portfolio.h"
#include "singles.h"
#include "symbols.h"

namespace mosalix::search {
namespace {

// Conflicts of the first of FindOtherSolution's fresh starts (chosen on
// the removals a minimal "extrême" puzzle tries; bench/NOTES.md, "Generator").
constexpr std::uint64_t kFirstAttemptConflicts = 1000;

// CountSolutions on one thread: the first focused and stable stretches of
// its mode switching (Cdcl::SetModeSwitching), in conflicts; chosen on the
// tuning part of the broad benchmark (bench/NOTES.md, January 4).
constexpr std::uint64_t kFirstModeStretch = 2000;

// One solver per thread, kept between calls so that a call only clears it
// (a puzzle generator makes thousands of calls). A call made from inside
// another one on the same thread, from a progress report, gets a solver of
// its own.
class SolverLease {
 public:
  SolverLease() {
    if (busy_) {
      own_ = std::make_unique<Cdcl>();
      solver_ = own_.get();
      return;
    }
    if (!kept_) kept_ = std::make_unique<Cdcl>();
    solver_ = kept_.get();
    busy_ = true;
  }
  ~SolverLease() {
    if (!own_) busy_ = false;
  }
  SolverLease(const SolverLease&) = delete;
  SolverLease& operator=(const SolverLease&) = delete;
  Cdcl& operator*() const { return *solver_; }

 private:
  static thread_local std::unique_ptr<Cdcl> kept_;
  static thread_local bool busy_;
  std::unique_ptr<Cdcl> own_;
  Cdcl* solver_ = nullptr;
};
thread_local std::unique_ptr<Cdcl> SolverLease::kept_;
thread_local bool SolverLease::busy_ = false;

}  // namespace

std::optional<Cells> SwapNeighbour(const Cells& givens, const Cells& solution) {
  // cellOf[s][u]: the cell holding symbol s in unit u.
  std::array<std::array<std::int16_t, kUnitCount>, kSymbolCount> cellOf{};
  for (int i = 0; i < kCellCount; ++i) {
    const int s = SymbolIndex(solution[i]) - 1;
    for (const int u : CellUnits(i)) cellOf[s][u] = static_cast<std::int16_t>(i);
  }
  std::array<std::uint16_t, kCellCount> visited{};  // pair number + 1 once visited for that pair
  std::uint16_t pair = 0;
  int stack[2 * kSide];
  int component[2 * kSide];
  for (int a = 0; a < kSymbolCount; ++a) {
    for (int b = a + 1; b < kSymbolCount; ++b) {
      ++pair;
      for (int r = 0; r < kSide; ++r) {
        const int startCell = cellOf[a][UnitOf(UnitKind::Row, r)];
        if (visited[startCell] == pair) continue;
        int top = 0, size = 0;
        bool touchesGiven = false;
        stack[top++] = startCell;
        visited[startCell] = pair;
        while (top > 0) {
          const int x = stack[--top];
          component[size++] = x;
          touchesGiven = touchesGiven || givens[x] != '\0';
          const int other = SymbolIndex(solution[x]) - 1 == a ? b : a;
          for (const int u : CellUnits(x)) {
            const int y = cellOf[other][u];
            if (visited[y] != pair) {
              visited[y] = pair;
              stack[top++] = y;
            }
          }
        }
        if (touchesGiven) continue;
        Cells swapped = solution;
        for (int k = 0; k < size; ++k) {
          const int x = component[k];
          swapped[x] = IndexSymbolChar(SymbolIndex(solution[x]) - 1 == a ? b : a);
        }
        if (IsSolution(givens, swapped)) return swapped;
      }
    }
  }
  return std::nullopt;
}

std::vector<Conflict> FindConflicts(const Cells& givens) {
  std::vector<Conflict> conflicts;
  for (int unit = 0; unit < kUnitCount; ++unit) {
    const std::array<std::int16_t, kSide>& cells = UnitCells(unit);
    // Most units hold no symbol twice: a mask finds out before the pairs are looked at.
    Mask seen = 0;
    bool twice = false;
    for (int k = 0; k < kSide && !twice; ++k) {
      const char ch = givens[cells[k]];
      if (!IsSymbol(ch)) continue;
      const Mask bit = Bit(SymbolIndex(ch) - 1);
      twice = (seen & bit) != 0;
      seen |= bit;
    }
    if (!twice) continue;
    for (int a = 0; a < kSide; ++a) {
      const int i = cells[a];
      const char ch = givens[i];
      if (!IsSymbol(ch)) continue;
      for (int b = a + 1; b < kSide; ++b) {
        const int j = cells[b];
        if (givens[j] == ch) {
          conflicts.push_back({KindOf(unit), IndexInKind(unit), ch, i, j});
        }
      }
    }
  }
  // Cell indices grow with the position in every kind of unit (a box is
  // scanned row by row), so the pairs come by first cell, then second.
  return conflicts;
}

bool IsSolution(const Cells& givens, const Cells& grid) {
  for (std::size_t i = 0; i < grid.size(); ++i) {
    if (!IsSymbol(grid[i])) return false;
    if (givens[i] != '\0' && givens[i] != grid[i]) return false;
  }
  for (int unit = 0; unit < kUnitCount; ++unit) {
    Mask seen = 0;
    for (const int cell : UnitCells(unit)) seen |= Bit(SymbolIndex(grid[cell]) - 1);
    if (seen != kFullMask) return false;
  }
  return true;
}

Outcome CountSolutions(const Cells& givens, const Limits& limits) {
  CheckCells(givens);
  const auto start = std::chrono::steady_clock::now();
  Outcome outcome;
  auto decided = [&](Verdict verdict) {
    outcome.verdict = verdict;
    outcome.stats.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (verdict == Verdict::None) outcome.solution = Cells{};
    if (verdict != Verdict::Several) outcome.second = Cells{};
    return outcome;
  };
  // Messages of faults of the solver itself, which the command line shows.
  auto checked = [&](const Cells& grid) {
    if (!IsSolution(givens, grid)) throw std::logic_error("le solveur a trouvé une grille qui n'est pas une solution");
    return grid;
  };
  if (!FindConflicts(givens).empty()) return decided(Verdict::None);

  // Singles first: they finish most puzzles, and every search starts from them.
  SinglesGrid singles;
  switch (PlaceSingles(givens, singles)) {
    case SinglesResult::Contradiction: return decided(Verdict::None);
    case SinglesResult::Solved: {
      for (int i = 0; i < kCellCount; ++i) outcome.solution[i] = IndexSymbolChar(singles.placed[i]);
      outcome.solution = checked(outcome.solution);
      return decided(Verdict::One);
    }
    case SinglesResult::Stuck: break;
  }
  if (limits.threads > 0 && PortfolioThreads(limits.threads) > 1) {
    return CountSolutionsPortfolio(givens, singles, limits, start);
  }

  const SolverLease lease;
  Cdcl& solver = *lease;
  solver.Reset(&limits, &outcome.stats, start);
  // On one thread, one search that switches between restarts and none, in
  // place of the portfolio's two taking turns, each at half the pace.
  if (limits.threads == 1) solver.SetModeSwitching(kFirstModeStretch);
  if (!solver.SetStart(singles)) return decided(Verdict::None);
  if (solver.AllFixed()) {
    outcome.solution = checked(solver.Model());
    return decided(Verdict::One);
  }
  switch (solver.Solve()) {
    case Cdcl::Result::Unsat: return decided(Verdict::None);
    case Cdcl::Result::Interrupted: return decided(Verdict::Undecided);
    case Cdcl::Result::Sat: break;
  }
  outcome.solution = checked(solver.Model());
  if (const std::optional<Cells> swapped = SwapNeighbour(givens, outcome.solution)) {
    outcome.second = checked(*swapped);
    return decided(Verdict::Several);
  }
  if (!solver.Block(outcome.solution)) return decided(Verdict::One);
  switch (solver.Solve()) {
    case Cdcl::Result::Unsat: return decided(Verdict::One);
    case Cdcl::Result::Interrupted: return decided(Verdict::Undecided);
    case Cdcl::Result::Sat: break;
  }
  outcome.second = checked(solver.Model());
  if (outcome.second == outcome.solution) throw std::logic_error("le solveur a trouvé deux fois la même solution");
  return decided(Verdict::Several);
}

OtherOutcome FindOtherSolution(const Cells& givens, const Cells& known, const Limits& limits, OtherSearch how) {
  CheckCells(givens);
  if (!IsSolution(givens, known)) throw std::invalid_argument("la grille connue n'est pas une solution");
  const auto start = std::chrono::steady_clock::now();
  OtherOutcome outcome;
  auto decided = [&](Verdict verdict) {
    outcome.verdict = verdict;
    outcome.stats.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return outcome;
  };
  auto found = [&](const Cells& grid) {
    if (!IsSolution(givens, grid) || grid == known) throw std::logic_error("le solveur a trouvé une grille qui n'est pas une solution");
    outcome.solution = grid;
    return decided(Verdict::Several);
  };
  // `known` has no conflict and the singles cannot contradict it.
  SinglesGrid singles;
  if (PlaceSingles(givens, singles) == SinglesResult::Solved) return decided(Verdict::One);
  // One search, or fresh starts: each in an order of its own, with twice
  // the conflicts of the one before and nothing of what that one learned
  // (on the grids they are for, keeping it made the next searches longer).
  const SolverLease lease;
  Cdcl& solver = *lease;
  Limits attemptLimits = limits;
  for (std::uint64_t attempt = 0;; ++attempt) {
    if (how == OtherSearch::FreshStarts) {
      const std::uint64_t room = kFirstAttemptConflicts << std::min<std::uint64_t>(attempt, 32);
      attemptLimits.conflicts = outcome.stats.conflicts + room;
      if (limits.conflicts != 0) attemptLimits.conflicts = std::min(attemptLimits.conflicts, limits.conflicts);
    }
    solver.Reset(&attemptLimits, &outcome.stats, start);
    if (!solver.SetStart(singles, attempt)) throw std::logic_error("le solveur a trouvé une contradiction dans une grille résolue");
    // Any solution first: most often it is not the known one, and the search
    // ends there; else the known one is blocked and the search goes on.
    for (int round = 0; round < 2; ++round) {
      if (round == 1 && !solver.Block(known)) return decided(Verdict::One);
      const Cdcl::Result result = solver.Solve();
      if (result == Cdcl::Result::Unsat) return decided(Verdict::One);
      if (result == Cdcl::Result::Interrupted) break;
      const Cells model = solver.Model();
      if (model != known) return found(model);
      if (round == 1) throw std::logic_error("le solveur a trouvé deux fois la même solution");
    }
    // Cut by a limit of the caller's, not by this attempt's budget: undecided.
    if (attemptLimits.conflicts != outcome.stats.conflicts || outcome.stats.conflicts == limits.conflicts) {
      return decided(Verdict::Undecided);
    }
  }
}

}  // namespace mosalix::search
