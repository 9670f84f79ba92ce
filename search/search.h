// The complete solver of a 36 x 36 grid: the conflicts among its givens, and
// its solutions counted up to two, with one (or two) of them.
//
// Complete means that a verdict None, One or Several is always right; the
// search answers Undecided only when a limit or the stop flag ended it.
// Everything here is deterministic: the same givens and the same conflict
// budget give the same outcome on every machine.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "units.h"

namespace mosalix::search {

// [cell]: a symbol ('0'..'9', 'A'..'Z') or '\0' when empty (units.h).
using mosalix::Cells;

// Two equal givens in one unit, as a person is told of them: the unit's
// kind and its index 0..35 within the kind, and the two cells by index
// 0..1295, first < second.
struct Conflict {
  UnitKind unit;
  int index;
  char symbol;
  int first;
  int second;
};

inline bool operator==(const Conflict& a, const Conflict& b) {
  return a.unit == b.unit && a.index == b.index && a.symbol == b.symbol && a.first == b.first && a.second == b.second;
}

// Every such pair, rows first (row 0 to 35), then columns, then boxes; within
// a unit by first cell, then by second cell. A symbol three times in a unit
// gives three pairs. Bytes that are not symbols are ignored.
std::vector<Conflict> FindConflicts(const Cells& givens);

// The verdict on a grid, one type from the search up to the window, the
// command line and the booklets (words.h tells each in French):
// CountSolutions answers None, One, Several or Undecided, FindOtherSolution
// One, Several or Undecided; the rating, the hints and the explanations,
// which look for conflicts before they count solutions, answer Conflicts too.
enum class Verdict {
  Conflicts,  // two equal symbols in a row, column or box (FindConflicts); the search says None
  None,       // no solution
  One,        // exactly one solution
  Several,    // two solutions or more
  Undecided,  // a limit or the stop flag ended the search before it could tell
};

struct Stats {
  std::uint64_t decisions = 0, conflicts = 0, propagations = 0;
  double seconds = 0;
};

struct Limits {
  double seconds = 0;                          // wall-clock limit; 0: none
  std::uint64_t conflicts = 0;                 // deterministic budget; 0: none
  const std::atomic<bool>* stop = nullptr;     // may be set by a signal handler or another thread
  std::function<void(const Stats&)> progress;  // when set, called on the solving thread about every 100 ms
  // CountSolutions only. 0: one search, on the calling thread; 1: one search
  // on the calling thread that alternates stretches with restarts and
  // without (Cdcl::SetModeSwitching); N >= 2: the portfolio of portfolio.h
  // on N threads. The verdict is the same for any N, and so is the solution
  // when there is only one; with several solutions, the two handed out and
  // the stats are the same for the same N.
  int threads = 0;
};

struct Outcome {
  Verdict verdict = Verdict::Undecided;
  // One or Several: a solution (checked with IsSolution before it is returned). Undecided: the
  // solution found before the limit ended the search for a second one, else all '\0'.
  Cells solution{};
  Cells second{};    // Several: a second solution, different from `solution` (checked too)
  Stats stats;
};

// Counts the solutions of `givens` up to two. Givens in conflict give Verdict::None.
// Complete: None/One/Several are always right; Undecided only when a limit or the stop flag ended it.
// Deterministic: the same givens and the same `conflicts` budget give the same outcome (verdict,
// solution, second, stats other than seconds) on any machine, whenever no time limit or stop intervened
// (the portfolio's stats only with several solutions: see `threads`).
// Throws std::invalid_argument when a cell holds a byte that is neither '\0' nor a symbol, and
// std::logic_error if a solution found fails IsSolution (a fault of the solver, never a verdict).
Outcome CountSolutions(const Cells& givens, const Limits& limits = {});

// The cores this process may run on (at least 1): those the processor has,
// less those its affinity or its control group's quota of processor time
// (a container's) keep from it.
int UsableCores();

// The threads that `threads` asks of the portfolio: itself when at least 1,
// else UsableCores(); never more than the portfolio's
// largest number of searches (kMaxPortfolioSearches, portfolio.h), one per
// thread.
int PortfolioThreads(int threads);

// How FindOtherSolution searches. OneSearch: a single search, which keeps
// all it learns: the surer way through a hard grid or a proof that there
// is no other solution. FreshStarts: a search in another order of the
// variables after 1,000 conflicts, then 2,000, 4,000 …, each starting
// afresh. On a grid with many solutions, such as a puzzle without one of
// its givens, the same search may take 300 conflicts in one order and
// 30,000 in another, and fresh starts cut that long tail (a minimal
// "extrême" puzzle asks this of each of its givens); on the bench grids it
// is as often slower as faster.
enum class OtherSearch { OneSearch, FreshStarts };

// What FindOtherSolution tells of the solutions other than the known one:
// One when there is none (the known solution is the only one), Several when
// there is one (in `solution`), Undecided when a limit or the stop flag
// ended the search first.
struct OtherOutcome {
  Verdict verdict = Verdict::Undecided;
  Cells solution{};  // Several: the other solution (checked with IsSolution); else all '\0'
  Stats stats;
};

// A solution of `givens` other than `known`, itself a solution of them. The
// search stops at the first one found: solutions are not counted. Complete
// and deterministic as CountSolutions (`stats` counts the conflicts of every
// search it made). It takes the first solution found when that is not
// `known`, where CountSolutions would go on for a second one. Throws
// std::invalid_argument when `known` is not a solution of `givens`.
OtherOutcome FindOtherSolution(const Cells& givens, const Cells& known, const Limits& limits = {},
                          OtherSearch how = OtherSearch::OneSearch);

// A second solution next to `solution`, a solution of `givens`, when two
// of its symbols can be swapped on a set of cells that holds no given: for
// symbols a and b, link each cell holding a to the cells holding b in its
// row, column and box, and the other way round; swapping a and b on a
// connected set of these cells keeps every unit whole. The pairs of symbols
// are tried in alphabet order and the sets from their first cell in
// row-major order. Microseconds: no search.
std::optional<Cells> SwapNeighbour(const Cells& givens, const Cells& solution);

// True when `grid` is complete, every unit holds every symbol once, and every given is kept.
bool IsSolution(const Cells& givens, const Cells& grid);

}  // namespace mosalix::search
