// The techniques of step 5: forcing chains, where every technique of steps 1
// to 4 is stuck. A candidate is assumed placed and its consequences are
// followed, fact by fact, each fact remembering the facts it came from:
//
// - by singles: a cell left with one candidate, a symbol left with one place
//   in a unit (and with `locked`, locked candidates too);
// - contradiction: the assumption leads to a cell without candidate or to a
//   symbol without a place in a unit; the candidate assumed is struck;
// - verity: every candidate of a cell, or every place of a symbol in a unit,
//   leads to the same placement or elimination, which is made;
// - dynamic: the contradiction, followed by singles, locked candidates and
//   assumptions inside the assumption: a candidate whose own assumption leads
//   to a contradiction (followed one level less deep) is struck in turn.
//
// A chain is what the facts leading to its end came from, in the order they
// came: the shortest is preferred. Contradiction and verity chains look at
// every candidate and take the one of fewest facts (then the first in cell
// order); the dynamic chain takes the first contradiction found in its order
// (cells of fewest candidates first), at the least depth that finds one.
//
// Every puzzle with one solution is explained to the end: the dynamic chain
// is tried at depth 1, 2, ... up to the number of empty cells, each depth
// first on the cells of two candidates only, then on every cell. At the
// last depth it is complete: a state without solution and with at most d
// empty cells reaches a contradiction when followed at depth d (every
// candidate of one of its cells is struck, by induction on d), and a grid
// with one solution that is not full has a candidate that is not the
// solution's. The loop over the depths is therefore bounded, and finds a
// step at the latest at its last depth (in practice at depth 1).
//
// Work is split over `threads` (0: every core this process may use, at most
// 8) and ends early, with nothing found, when `stop` is set. The result is
// the same whatever the number of threads.
#pragma once

#include <atomic>
#include <functional>
#include <optional>

#include "board.h"
#include "step.h"

namespace mosalix::puzzle {

struct ForcingOptions {
  const std::atomic<bool>* stop = nullptr;
  int threads = 0;
  // The deepest nesting of the dynamic chain; 0 for the complete bound (the
  // number of empty cells).
  int maxDepth = 0;
  // Called now and then on the calling thread while a technique looks at
  // the candidates: the technique (the contradiction chains stand for the
  // verity too, which reads what they found), the depth of a dynamic chain
  // (0 for the others), the candidates looked at and their number.
  std::function<void(Technique technique, int depth, int done, int total)> progress;
};

// The contradiction and verity chains, by singles (`locked` false) or by
// singles and locked candidates: the contradiction of fewest facts, or when
// there is none the verity of fewest.
std::optional<Step> FindForcingChain(const Board& board, bool locked, const ForcingOptions& options = {});
// The dynamic chain, at the least depth that finds one.
std::optional<Step> FindDynamicChain(const Board& board, const ForcingOptions& options = {});

// The first step of step 5 in the order of technique.h, without its
// sentence; nothing on a broken board or when stopped. On a board whose
// givens have one solution, it finds one unless the grid is full.
std::optional<Step> FindChainStep(const Board& board, const ForcingOptions& options = {});

}  // namespace mosalix::puzzle
