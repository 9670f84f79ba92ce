#include "rating.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <stdexcept>

#include "expert.h"
#include "symbols.h"

namespace mosalix::puzzle {

int HighestStep(const Counts& counts) {
  int highest = 0;
  for (int t = 0; t < kTechniqueCount; ++t) {
    if (counts[t] > 0 && StepOf(static_cast<Technique>(t)) > highest) highest = StepOf(static_cast<Technique>(t));
  }
  return highest;
}

Deduction Deduce(const Cells& givens, int maxStep) {
  Deduction deduction;
  deduction.board.Load(givens);
  deduction.board.Close(maxStep, true, deduction.counts);
  return deduction;
}

int PlacementsAvailable(const Board& board) {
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
    const int available = PlacementsAvailable(*board);
    if (board->PlaceSingle(counts)) {
      pace.fewest = placedBeforeFinish ? std::min(pace.fewest, available) : available;
      placedBeforeFinish = true;
      continue;
    }
    bool taken = false;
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

Rating Rate(const Cells& givens, const search::Limits& limits) {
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
    if (!search::IsSolution(givens, solution)) throw std::logic_error("les techniques ont mal rempli la grille");
    rating.verdict = Verdict::Proper;
    rating.counts = deduction->counts;
    rating.level = static_cast<Level>(std::max(1, HighestStep(rating.counts)));
    rating.solution = solution;
    rating.pace = PaceOf(givens);
    return rating;
  }

  rating.leftByTechniques = board.EmptyCells();
  const search::Outcome outcome = search::CountSolutions(givens, limits);
  rating.searched = true;
  rating.searchStats = outcome.stats;
  switch (outcome.verdict) {
    case search::Verdict::One:
      // The techniques make sound deductions only: on a grid with a solution
      // they never reach a contradiction.
      if (board.Broken()) throw std::logic_error("les techniques ont trouvé une contradiction dans une grille qui a une solution");
      rating.verdict = Verdict::Proper;
      rating.level = Level::Extreme;
      rating.counts = deduction->counts;
      rating.counts[static_cast<int>(Technique::Search)] = 1;
      rating.solution = outcome.solution;
      rating.pace = PaceOf(givens);
      break;
    case search::Verdict::Several:
      if (board.Broken()) throw std::logic_error("les techniques ont trouvé une contradiction dans une grille qui a des solutions");
      rating.verdict = Verdict::Several;
      rating.solution = outcome.solution;
      rating.second = outcome.second;
      break;
    case search::Verdict::None:
      rating.verdict = Verdict::None;
      break;
    case search::Verdict::Undecided:
      rating.verdict = Verdict::Undecided;
      break;
  }
  return rating;
}

}  // namespace mosalix::puzzle
