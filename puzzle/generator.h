// The generator of 36 x 36 puzzles of a chosen level.
//
// A puzzle starts as a random full grid: cells chosen by fewest candidates,
// symbols drawn at random, singles propagated, with a return to a recent
// checkpoint when a choice leads nowhere. Givens are then taken away, each
// removal kept only when the techniques up to a step still fill the grid
// (which also proves the solution unique):
// - first by the singles alone, in a random order where, of a few givens
//   drawn, the one of the most common symbol goes first: the symbols stay
//   about as even as givens put at random would be;
// - then rounds of a local search (Reduce): a few givens put back, the
//   rarest symbols first, and the givens near them taken away again, the
//   result kept when it has no more givens; the levels' number of rounds
//   grows with the level;
// - then by the techniques of step 2, of step 3, … up to the level's step
//   ("expert"'s for "extrême"), each pass taking what the harder techniques
//   let go. When the easier techniques still fill the result, a few rounds
//   of the local search by the level's own techniques look for a removal
//   that needs them, before the grid is given up for another. A harder level
//   digs on from where the easier one stopped, so it never keeps more givens
//   than the easier one of the same grid;
// - for "extrême", givens that the complete solver proves the solution
//   unique without, the techniques of steps 1 to 4 stuck.
// A given is not taken when it is the last of its row, column or box, so that
// every unit keeps one; only --minimal takes these too, at the very end, when
// nothing else can go. With a symmetry, the givens are taken away and put
// back by pairs of cells, images of each other.
// With `minimal`, the same stages take the givens symbol by symbol instead,
// in a random order of the symbols (fewer givens, the symbols less even:
// the per-symbol deviation is about 3.9 instead of 1.7), Reduce runs many
// more rounds, and the dig ends with passes over every given, the last ones
// of their units too, until none can go without the techniques of the level
// getting stuck; for "extrême", every given of that minimal "expert"
// puzzle is then tried with the complete solver, taking those it proves the
// solution unique without (the grid is dropped when there is none), a
// batch of givens at a time on all the processor's cores.
// Either way no given (no pair, with a symmetry) can then be taken away
// without losing the one solution or the level.
// The start is never blank: the finished puzzle offers at least
// StartPlacementsWanted placements at once (Pace::start, rating.h). One that
// offers fewer gets up to a few dozen rounds of Shake by its level's
// techniques: a candidate of the same level replaces it when it offers more
// placements at the start, or as many and more along its solve (Pace), and
// the first that offers enough is kept; a minimal or an "extrême" puzzle, whose rounds
// would undo what made it, is given up for a new full grid instead.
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
#include <string_view>
#include <vector>

#include "rating.h"

namespace mosalix::puzzle {

struct GenerateProgress {
  enum class Phase { FullGrid, Digging, Reducing, Proving } phase;
  int givens;  // givens of the puzzle so far (1296 for a full grid)
};

// The pattern of the givens: any, unchanged by a half turn of the grid, or
// unchanged in a mirror between its left and right halves. The grid's side
// is even, so every cell has a partner other than itself.
enum class Symmetry { None, Rotation, Mirror };
// "none", "rotation" or "mirror", as the command line names them.
std::optional<Symmetry> ParseSymmetry(std::string_view name);
const char* SymmetryName(Symmetry symmetry);
// The cell index that `symmetry` pairs with `cell` (an index 0..1295), -1 for none.
int SymmetricCell(Symmetry symmetry, int cell);

struct GenerateOptions {
  Level level = Level::Facile;
  bool minimal = false;
  Symmetry symmetry = Symmetry::None;
  std::uint64_t seed = 0;
  // The rounds of the search for fewer givens (Reduce); -1 for the level's
  // own number (fewer make a quicker test, not a worse guarantee).
  int reduceRounds = -1;
  // The placements a puzzle must offer at its start; -1 for the level's own
  // (StartPlacementsWanted).
  int startPlacements = -1;
  // With `minimal`, "extrême": the threads that try removals side by side;
  // 0 for one per core. The puzzle is the same whatever their number.
  unsigned threads = 0;
  // With maxScore > 0, only a puzzle whose score (rating.h) lies within
  // [minScore, maxScore]: others are dropped for a fresh full grid. An
  // "extrême" puzzle is then scored by the chains that finish it.
  double minScore = 0, maxScore = 0;
  const std::atomic<bool>* stop = nullptr;                    // the generator returns nothing once it is set
  std::function<void(const GenerateProgress&)> progress;      // called often; keep it cheap
};

struct Puzzle {
  Cells givens{};
  Cells solution{};
  Rating rating;      // Verdict::One, the level asked
  int fullGrids = 0;  // full grids made to reach it (1 unless one had to be dropped)
};

// The placements available at the start (Pace::start) that every puzzle
// of `level` offers: 5 for "facile" and "moyen", whose solvers look for
// singles first, 1 for the others.
int StartPlacementsWanted(Level level);

// One puzzle, or nothing when the stop flag was set.
std::optional<Puzzle> Generate(const GenerateOptions& options);

// A random full grid drawn from `seed`.
Cells RandomFullGrid(std::uint64_t seed);

// Whether `puzzle` keeps `solution` as its only solution without the given
// of `cell` and that of its partner under `symmetry`: One, Several, or
// Undecided when `budget` conflicts (0: none) or the stop flag ended the
// search. A swap of two symbols, then the search for a solution other than
// `solution`: cheaper than counting the solutions.
search::Verdict RemovalVerdict(const Cells& puzzle, const Cells& solution, int cell, Symmetry symmetry,
                               std::uint64_t budget, const std::atomic<bool>* stop = nullptr);

// RemovalVerdict of each of `cells`, side by side on `threads` threads (0:
// every core this process may use; never more than the cells): the same
// verdicts on any number. A fault of the solver on any thread is thrown here.
std::vector<search::Verdict> RemovalVerdicts(const Cells& puzzle, const Cells& solution, const std::vector<int>& cells,
                                             Symmetry symmetry, std::uint64_t budget, unsigned threads,
                                             const std::atomic<bool>* stop = nullptr);

// Whether some given of a proper puzzle of `level` can be taken away, the
// puzzle keeping one solution and its level; `conflictBudget` bounds each
// search (0: none) for "extrême", where a search stopped by the budget counts
// as "can be". The test of --minimal.
bool HasRemovableGiven(const Cells& givens, Level level, std::uint64_t conflictBudget = 0);

}  // namespace mosalix::puzzle
