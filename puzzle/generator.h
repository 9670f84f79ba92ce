// The generator of 36 x 36 puzzles of a chosen level.
//
// A puzzle starts as a random full grid: cells chosen by fewest candidates,
// symbols drawn at random, singles propagated, with a return to a recent
// checkpoint when a choice leads nowhere. Givens are then taken away, each
// removal kept only when the puzzle keeps a level no higher than the one
// asked:
// - up to "expert", while the techniques up to the level's step still fill
//   the grid (which also proves the solution unique), trying the givens one
//   symbol after another in a random order of the symbols: emptying the grid
//   symbol by symbol leaves far fewer givens than a random order;
// - for "extrême", as for "difficile" but in a random order of the cells,
//   which leaves givens that the uniqueness does not need; then the first
//   given that the complete solver proves the solution unique without, and
//   whose removal leaves the techniques of steps 1 to 4 stuck, is taken away.
// A given is not taken when it is the last of its row, column or box, so that
// every unit keeps one; only --minimal takes these too, at the very end, when
// nothing else can go.
// With `minimal`, up to "expert" the generator first searches for fewer
// givens (rounds of a few givens put back at random, then as many taken away
// as can be, kept when the count does not grow), then passes over every given
// until none can go without the techniques getting stuck; for "extrême" it
// digs as for "difficile", symbol by symbol, then tries every given with the
// complete solver, taking those it proves the solution unique without (the
// grid is dropped when there is none), a batch of givens at a time on all
// the processor's cores. Either way no given can then be taken
// away without losing the one solution or the level.
// The finished puzzle is rated (Rate) and kept only with exactly one solution,
// proved by the complete solver, and the level asked; otherwise a new full
// grid is made.
//
// Everything is drawn from the seed alone (random.h): the same seed and
// options give the same puzzle on every machine. The solver's budgets are
// counted in conflicts, never in time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include "rating.h"

namespace mosalix::puzzle {

struct GenerateProgress {
  enum class Phase { FullGrid, Digging, Reducing, Proving } phase;
  int givens;  // givens of the puzzle so far (1296 for a full grid)
};

struct GenerateOptions {
  Level level = Level::Facile;
  bool minimal = false;
  std::uint64_t seed = 0;
  // With `minimal`: the rounds of the search for fewer givens; -1 for the
  // level's own number (fewer make a quicker test, not a worse guarantee).
  int reduceRounds = -1;
  // With `minimal`, "extrême": the threads that try removals side by side;
  // 0 for one per core. The puzzle is the same whatever their number.
  unsigned threads = 0;
  const std::atomic<bool>* stop = nullptr;                    // the generator returns nothing once it is set
  std::function<void(const GenerateProgress&)> progress;      // called often; keep it cheap
};

struct Puzzle {
  Cells givens{};
  Cells solution{};
  Rating rating;      // Verdict::Proper, the level asked
  int fullGrids = 0;  // full grids made to reach it (1 unless one had to be dropped)
};

// One puzzle, or nothing when the stop flag was set.
std::optional<Puzzle> Generate(const GenerateOptions& options);

// A random full grid drawn from `seed`.
Cells RandomFullGrid(std::uint64_t seed);

// Whether some given of a proper puzzle of `level` can be taken away, the
// puzzle keeping one solution and its level; `conflictBudget` bounds each
// search (0: none) for "extrême", where a search stopped by the budget counts
// as "can be". The test of --minimal.
bool HasRemovableGiven(const Cells& givens, Level level, std::uint64_t conflictBudget = 0);

}  // namespace mosalix::puzzle
