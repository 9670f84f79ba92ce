/*
 * Measures how hard a grid is for a person. Rate is the main path: Deduce runs the techniques of
 * steps 1 to 4, and only if they leave cells empty does the complete search give the verdict. The
 * technique counts then become a level and a score, and PaceOf replays the solve on a board of its
 * own to see how many placements were on offer. On request, a grid that needed the search is
 * carried on from the same stalled board with forcing chains, through TakeStep of the hints.
 */
#include "rating.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <stdexcept>

#include "expert.h"
#include "hint.h"
#include "symbols.h"

namespace mosalix::puzzle {

// Returns 0 for empty counts, as for a grid given already full; Rate raises that to 1.
int HighestStep(const Counts& counts) {
  int highest = 0;
  for (int t = 0; t < kTechniqueCount; ++t) {
    if (counts[t] > 0 && StepOf(static_cast<Technique>(t)) > highest) highest = StepOf(static_cast<Technique>(t));
  }
  return highest;
}

double TechniqueScore(Technique technique) {
  // Indexed by the Technique enum, so a new technique needs its score at the same position; a
  // missing entry at the end would silently become 0.
  static constexpr double kScores[kTechniqueCount] = {
      1.0, 1.5,                      // singles
      2.0, 2.2,                      // locked candidates
      3.0, 3.2, 3.4, 3.6, 3.8, 4.0,  // subsets
      4.2, 4.8, 5.0, 4.4, 4.6, 5.2, 5.4,  // X-wing, swordfish, jellyfish, XY-wing, XYZ-wing, X-chain, XY-chain
      6.0, 7.0, 8.0, 9.0, 10.0,      // forcing chains
      12.0};                         // search
  return kScores[static_cast<int>(technique)];
}

double StepScore(const Step& step) {
  double score = TechniqueScore(step.technique);
  // Only forcing chains vary with their length; everything else, Search included, has a flat
  // score.
  if (StepOf(step.technique) < 5 || step.technique == Technique::Search) return score;
  int facts = 0;
  for (const ChainNode& n : step.chain) {
    facts += n.role == ChainRole::Placed || n.role == ChainRole::Struck || n.role == ChainRole::Nested;
  }
  if (step.technique == Technique::DynamicChain) score += std::max(0, step.depth - 1);
  // A 7.0 chain with 5 facts scores 7.4. A dynamic chain of depth 2 with 12 facts scores 10 + 1 +
  // 0.9 = 11.9, and at depth 3 the cap brings 12.9 down to 12.0.
  score += std::min(0.9, 0.1 * std::max(0, facts - 1));
  // Tenths, as shown.
  return std::min(12.0, static_cast<double>(static_cast<int>(score * 10 + 0.5)) / 10);
}

double CountsScore(const Counts& counts) {
  double score = 0;
  for (int t = 0; t < kTechniqueCount; ++t) {
    // A maximum is needed because scores do not rise with the enum: jellyfish (5.0) comes before
    // XY-wing (4.4).
    if (counts[t] > 0) score = std::max(score, TechniqueScore(static_cast<Technique>(t)));
  }
  return score;
}

Level LevelOfScore(double score) {
  // Each bound belongs to the harder level: 4.2 is already Expert. A score of 0, meaning not
  // computed, falls into Facile.
  return score < 2.0 ? Level::Facile : score < 3.0 ? Level::Moyen : score < 4.2 ? Level::Difficile : score < 6.0 ? Level::Expert : Level::Extreme;
}

std::string ScoreText(double score) {
  // Adding 0.5 before the cut keeps a 7.3 stored slightly low from printing as "7,2". Meant for
  // scores that are not negative.
  const int tenths = static_cast<int>(score * 10 + 0.5);
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
}

std::string ScoreLabel(double score) { return "note " + ScoreText(score) + " sur 12"; }

Deduction Deduce(const Cells& givens, int maxStep) {
  Deduction deduction;
  deduction.board.Load(givens);
  deduction.board.Close(maxStep, true, deduction.counts);
  return deduction;
}

int PlacementsAvailable(const Board& board) {
  // Marks the cells already counted, so a cell that is both a naked and a hidden single, or a
  // hidden single in its row and its box, counts once.
  std::array<bool, kCellCount> fills{};
  int count = 0;
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (board.Value(cell) < 0 && SingleBit(board.Candidates(cell))) {
      fills[cell] = true;
      ++count;
    }
  }
  for (int unit = 0; unit < kUnitCount; ++unit) {
    for (int s = 0; s < kSymbolCount; ++s) {
      const Mask places = board.Places(unit, s);
      if (!SingleBit(places)) continue;
      // The bit in places is a position within the unit, which UnitCell turns into a cell of the
      // grid.
      const int cell = UnitCell(unit, LowestBit(places));
      if (!fills[cell]) {
        fills[cell] = true;
        ++count;
      }
    }
  }
  return count;
}

Pace PaceOf(const Cells& givens) {
  constexpr Technique kHarder[] = {Technique::Pointing,   Technique::Claiming,    Technique::NakedPair,
                                   Technique::HiddenPair, Technique::NakedTriple, Technique::HiddenTriple,
                                   Technique::NakedQuad,  Technique::HiddenQuad};
  const auto board = std::make_unique<Board>();
  board->Load(givens);
  Counts counts{};
  Pace pace;
  pace.start = board->Broken() ? 0 : PlacementsAvailable(*board);
  bool placedBeforeFinish = false;
  while (!board->Broken() && board->EmptyCells() >= kPaceFinish) {
    // Taken before PlaceSingle, which changes the board and with it the number on offer.
    const int available = PlacementsAvailable(*board);
    if (board->PlaceSingle(counts)) {
      // The first placement sets the value, as the default 0 would win every minimum. Offers of
      // 12, 3 and 7 give a fewest of 3.
      pace.fewest = placedBeforeFinish ? std::min(pace.fewest, available) : available;
      placedBeforeFinish = true;
      continue;
    }
    bool taken = false;
    // Stops at the first technique that works, so that singles are tried again before anything
    // harder.
    for (const Technique t : kHarder) {
      if (board->Apply(t, false, counts)) {
        taken = true;
        break;
      }
    }
    if (!taken) {
      if (const std::optional<Step> step = FindExpertStep(*board)) {
        board->Perform(*step);
        taken = true;
      }
    }
    if (!taken) break;
  }
  if (!placedBeforeFinish) pace.fewest = pace.start;
  return pace;
}

Rating Rate(const Cells& givens, const search::Limits& limits, bool scoreExtreme) {
  Rating rating;
  CheckCells(givens);
  for (char ch : givens) rating.givens += ch != '\0';
  rating.conflicts = search::FindConflicts(givens);
  if (!rating.conflicts.empty()) {
    rating.verdict = Verdict::Conflicts;
    return rating;
  }

  // The board is big; keep it off the stack.
  const auto deduction = std::make_unique<Deduction>(Deduce(givens));
  const Board& board = deduction->board;
  if (board.Solved()) {
    const Cells solution = board.Texts();
    // Cross-checks the filled board against the givens; a failure is a fault in a technique, hence
    // logic_error and not a verdict.
    if (!search::IsSolution(givens, solution)) throw std::logic_error("les techniques ont mal rempli la grille");
    rating.verdict = Verdict::One;
    rating.counts = deduction->counts;
    // Step numbers are cast straight to Level, so the two numberings must stay aligned.
    rating.level = static_cast<Level>(std::max(1, HighestStep(rating.counts)));
    rating.solution = solution;
    rating.pace = PaceOf(givens);
    rating.score = CountsScore(rating.counts);
    return rating;
  }

  rating.leftByTechniques = board.EmptyCells();
  const search::Outcome outcome = search::CountSolutions(givens, limits);
  rating.searched = true;
  rating.searchStats = outcome.stats;
  rating.verdict = outcome.verdict;
  switch (outcome.verdict) {
    case search::Verdict::One:
      // The techniques make sound deductions only: on a grid with a solution
      // they never reach a contradiction.
      if (board.Broken()) throw std::logic_error("les techniques ont trouvé une contradiction dans une grille qui a une solution");
      rating.level = Level::Extreme;
      rating.counts = deduction->counts;
      rating.counts[static_cast<int>(Technique::Search)] = 1;
      rating.solution = outcome.solution;
      rating.pace = PaceOf(givens);
      if (scoreExtreme) {
        // The forcing chains from where steps 1 to 4 stall, to the end.
        ForcingOptions forcing;
        forcing.stop = limits.stop;
        Board& walked = deduction->board;
        Step step;
        // Uses the deduction's counts, not rating.counts, where Search was just set to 1 and would
        // push the score to 12.0.
        double score = CountsScore(deduction->counts);
        while (TakeStep(walked, step, rating.chains, 5, forcing)) {
          // Easier steps taken between chains are counted but need no scoring: they reach 5.4 at
          // most, and the chains start at 6.0.
          if (StepOf(step.technique) == 5) score = std::max(score, StepScore(step));
          step = Step{};
        }
        if (walked.Solved()) {
          if (walked.Texts() != rating.solution) throw std::logic_error("les chaînes ont mal rempli la grille");
          rating.score = score;
        } else {
          // The walk was cut short, so its partial counts are dropped and the score stays 0.
          rating.chains = Counts{};
        }
      }
      break;
    case search::Verdict::Several:
      if (board.Broken()) throw std::logic_error("les techniques ont trouvé une contradiction dans une grille qui a des solutions");
      rating.solution = outcome.solution;
      rating.second = outcome.second;
      break;
    case search::Verdict::Conflicts:  // found above: the search says None
    case search::Verdict::None:
    case search::Verdict::Undecided: break;
  }
  return rating;
}

}  // namespace mosalix::puzzle
