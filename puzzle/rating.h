// The rating of a 36 x 36 grid by the techniques a person uses.
//
// The techniques of technique.h are applied in their order of difficulty,
// always the easiest that applies, one application at a time, until the grid
// is full or they are all stuck; what they leave is handed to the complete
// solver. The level of a proper puzzle (exactly one solution) is the highest
// step it needed: "facile" when naked and hidden singles fill it (then the
// window's "Solution" run with its start-up switches fills it too: it makes
// the same deductions), "moyen" when locked candidates were needed,
// "difficile" for naked or hidden pairs, triples or quads, "expert" for fish,
// wings or chains, "extrême" when only the search finishes it. A grid with
// conflicts, no solution or several has no level.
#pragma once

#include <string>
#include <vector>

#include "board.h"
#include "search.h"
#include "technique.h"

namespace mosalix::puzzle {

using mosalix::Cells;
// The verdict on a grid (search.h), the one type of every layer.
using search::Verdict;

// How a person's solve of a proper puzzle starts and keeps going, in
// placements available: the distinct empty cells that a naked or a hidden
// single fills on the board as it stands (every level's easiest steps).
// - `start`: on the untouched puzzle (the candidates its givens allow);
// - `fewest`: the fewest available at the moments of the rating's solve
//   (steps 1 to 4, always the easiest that applies) where a placement is
//   made, while kPaceFinish cells or more are empty: the finish, where the
//   last cells run out one by one, does not count. `start` when no such
//   moment comes (a puzzle the techniques stall on at once).
// A puzzle whose start is 0 makes a person begin with a harder step; a
// fewest of 1 means that at some point of the solve only one cell could be
// filled.
struct Pace {
  int start = 0;
  int fewest = 0;
};
inline constexpr int kPaceFinish = 36;

struct Rating {
  // One: a proper puzzle, `level` and `counts` telling how hard it is;
  // Conflicts: two equal givens in a unit (`conflicts`); None; Several
  // (`solution` and `second` are two of the solutions); Undecided: the
  // search was stopped by its limits before it could tell.
  Verdict verdict = Verdict::Undecided;
  Level level = Level::Facile;  // One only
  int givens = 0;
  // One: the applications of each technique, Search being 0 or 1.
  Counts counts{};
  // The empty cells that the techniques of steps 1 to 4 left (0 when they fill the grid).
  int leftByTechniques = 0;
  std::vector<search::Conflict> conflicts;  // Conflicts only
  Cells solution{};                         // One and Several
  Cells second{};                           // Several
  bool searched = false;                    // whether the complete solver was run
  search::Stats searchStats;                // its figures, when it was
  Pace pace;                                // One only
  // One: the score (Score below), 0 when not computed: an "extrême" grid
  // is scored only when asked, by the forcing chains that finish it from
  // where steps 1 to 4 stall; `chains` then counts the steps from there to
  // the end, by technique (the counts above stay those of steps 1 to 4 and
  // the search).
  double score = 0;
  Counts chains{};
};

// The techniques of steps 1..maxStep applied to `givens` in the rating's
// order, without the search: the counts, and the board as they leave it.
struct Deduction {
  Counts counts{};
  Board board;
};
Deduction Deduce(const Cells& givens, int maxStep = 4);

// The pace of `givens` (Pace), the techniques of steps 1..4 applied as the
// rating applies them until the grid is full or they are stuck.
Pace PaceOf(const Cells& givens);
// The distinct empty cells that a naked or a hidden single fills on `board`.
int PlacementsAvailable(const Board& board);

// Rates `givens`. The search runs, under `limits`, only when the techniques
// do not fill the grid. With `scoreExtreme`, an "extrême" grid is then
// finished by the forcing chains (forcing.h) to score it, stopped by
// `limits.stop` (the score then stays 0). Throws std::invalid_argument when
// a cell holds a byte that is neither '\0' nor a symbol, and
// std::logic_error when the techniques and the search disagree (a fault,
// never a verdict).
Rating Rate(const Cells& givens, const search::Limits& limits = {}, bool scoreExtreme = false);

// The score of a puzzle, from 1.0 to 12.0: that of its hardest step. A
// technique's step scores in the band of its level: facile 1.0 (naked
// single) and 1.5 (hidden single); moyen 2.0 and 2.2; difficile 3.0 to 4.0
// (pairs to quads, hidden after naked); expert 4.2 to 5.4 (X-wing, XY-wing,
// XYZ-wing, swordfish, jellyfish, X-chain, XY-chain); "extrême" 6.0 to
// 12.0: a contradiction chain by singles from 6.0, a verity chain by
// singles from 7.0, with locked candidates from 8.0 and 9.0, a dynamic chain
// from 10.0 plus 1.0 per level of nesting past the first; each forcing chain
// adds 0.1 per fact past the first, 0.9 at most (12.0 at most in all). The
// search scores 12.0.
double TechniqueScore(Technique technique);
double StepScore(const Step& step);
// The score of steps 1 to 4 counted: that of the hardest technique counted.
double CountsScore(const Counts& counts);
// The level whose band holds `score` (facile below 2.0, moyen below 3.0,
// difficile below 4.2, expert below 6.0, extrême from 6.0).
Level LevelOfScore(double score);
// "7,3": a score as a person reads it, one decimal after a French comma.
std::string ScoreText(double score);
// "note 7,3 sur 12": how the window and the booklets name it.
std::string ScoreLabel(double score);

// The highest step among the techniques counted (0 when none was needed).
int HighestStep(const Counts& counts);

}  // namespace mosalix::puzzle
