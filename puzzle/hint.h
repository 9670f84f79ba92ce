// Hints and explanations: the next step on a grid as a person has it, and
// every step from a grid to its solution, each told in French (step.h).
//
// The person's grid has no pencil marks: the candidates of an empty cell are
// the symbols its row, column and box lack, less those struck by the steps
// already taken. A hint on a grid as it stands starts from the filled cells
// alone; an elimination step (steps 2 to 4) then strikes candidates that the
// grid itself cannot show. A caller that lets the person "apply" such a step
// keeps what it strikes (ApplyStep) and passes it with the grid to the next
// request. Eliminations stay sound while cells are only filled with the
// symbols of the solution (a deduction made with fewer symbols holds with
// more); a caller drops them all as soon as a cell is emptied or changed.
//
// Everything here is a function of its arguments: no state is kept between
// calls and any number of threads may call at once.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "board.h"
#include "forcing.h"
#include "rating.h"
#include "step.h"

namespace mosalix::puzzle {

// Candidates struck by steps, per cell index: bit s for symbol s.
using Struck = std::array<Mask, kCellCount>;

// A grid as a person has it.
struct Position {
  Cells givens{};   // the puzzle as made or opened
  Cells cells{};    // the givens and what the person typed; '\0' for an empty cell
  Struck struck{};  // candidates struck by the steps applied since a cell was last emptied or changed
};

// What a hint is on a grid whose givens have one solution (Verdict::One).
enum class HintKind {
  None,         // no hint: the verdict, not One, tells why
  Step,         // `step`: the easiest that applies
  Solved,       // every cell is filled, and right
  WrongSymbol,  // typed symbols that are not those of the one solution (`wrongCells`, the first named)
};

struct Hint {
  // Conflicts: two equal symbols in a row, column or box of the cells
  // (`conflicts`, cells by index); None, Several: the givens have no
  // solution, or several (no hint can lead to one); Undecided: the search
  // for the solution of the givens, or for a forcing chain, was stopped
  // before it could tell; One: `kind` tells what the hint is.
  Verdict verdict = Verdict::Undecided;
  HintKind kind = HintKind::None;
  Step step;                                // Step only
  std::vector<search::Conflict> conflicts;  // Conflicts only
  std::vector<int> wrongCells;              // WrongSymbol only: cell indices, in order
  std::string sentence;                     // in every case: the step's sentence or the reason
};

struct HintOptions {
  // The one solution of the givens, when the caller knows it: no search is
  // made then. It must be a solution of the givens (std::invalid_argument
  // otherwise); that it is the only one is the caller's word.
  const Cells* solution = nullptr;
  // The limits of the search for it otherwise.
  search::Limits limits;
  // Where steps 1 to 4 are stuck, the forcing chains of step 5 (forcing.h),
  // stopped by `limits.stop`, instead of the Search step; `chainProgress`
  // is told how far they have looked (ForcingOptions::progress). False:
  // the Search step there, at once.
  bool chains = true;
  std::function<void(Technique technique, int depth, int done, int total)> chainProgress;
};

// The next step on `position`, in the fixed order of difficulty (steps 1 to
// 4, technique.h), or the reason there is none, tested first in this order:
// conflicts among the cells; no solution, or several, of the givens (by the
// search, unless `options.solution` is given); typed symbols that differ
// from the solution; every cell filled. When the techniques of steps 1 to 4
// are all stuck, the step is a forcing chain (`options.chains`), or else a
// Search step: the solution's symbol for the empty cell of fewest
// candidates (the first in cell order). Struck
// candidates on filled cells are ignored, and so are struck candidates that
// the solution holds (they can only come from a grid since changed).
// Throws std::invalid_argument when a cell holds a byte that is neither
// '\0' nor a symbol.
Hint NextHint(const Position& position, const HintOptions& options = {});

// The sentence of a WrongSymbol hint on `position` whose `wrongCells` (in
// cell order, one at least) are not the symbols of the solution: the first
// named, the others counted.
std::string WrongSymbolSentence(const Position& position, const std::vector<int>& wrongCells);

// Applies a step given by NextHint for `position`: its placement into the
// cells, its strikes into `struck`.
void ApplyStep(const Step& step, Position& position);

// Takes the easiest step of steps 1..maxStep on `board`: applies it and tells
// it, sentence included, in `step`, counting it in `counts`. False when the
// techniques are all stuck (or the board is broken or full). Step 5 is the
// forcing chains (never the search), for a board whose givens have one
// solution (forcing.h), under `forcing`.
bool TakeStep(Board& board, Step& step, Counts& counts, int maxStep = 4, const ForcingOptions& forcing = {});

struct ExplainOptions {
  search::Limits limits;  // the search that tells the verdict when the techniques stall
  // Called after every step with the steps taken and the cells left empty.
  std::function<void(int steps, int empty)> progress;
  const std::atomic<bool>* stop = nullptr;  // ends the explanation early (`stopped`)
  // Candidates struck before the first step (Position::struck), on the empty
  // cells; the caller keeps them sound (none of the solution's symbols).
  const Struck* struck = nullptr;
  // Where steps 1 to 4 stall on a grid with one solution, the forcing chains
  // of step 5 (forcing.h) take it to the end: `left` is then 0 and no step
  // is Search. `chainProgress` is told how far each chain looked. False:
  // the explanation stops at that stall.
  bool chains = true;
  std::function<void(Technique technique, int depth, int done, int total)> chainProgress;
};

struct Explanation {
  // One: the steps below, from the grid to its solution or to the first
  // stall. Otherwise no step: Conflicts (`conflicts`), None, Several, or
  // Undecided (the search was stopped, or `stopped`).
  Verdict verdict = Verdict::Undecided;
  std::vector<search::Conflict> conflicts;
  int givens = 0;           // filled cells of the grid
  std::vector<Step> steps;  // in order, each with its sentence
  Counts counts{};          // the steps by technique
  Cells reached{};          // the grid the steps reach
  int left = 0;             // empty cells left for the search at the stall (0: solved)
  bool stopped = false;     // the stop flag ended it
};

// Every step from `grid` to its solution or to the first stall, in the
// order of NextHint (each step the easiest that applies then). The search
// is made only when the techniques stall, to tell one solution from several
// or none (with `chains`, at the first stall of steps 1 to 4, before any
// chain is looked for); a grid that the techniques fill has one solution. Throws
// std::invalid_argument for a byte that is neither '\0' nor a symbol.
Explanation Explain(const Cells& grid, const ExplainOptions& options = {});

}  // namespace mosalix::puzzle
