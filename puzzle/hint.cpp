/*
 * Picks the easiest step that applies to a grid and tells it in a sentence. TakeStep is the common
 * engine: it tries the techniques in order of difficulty on a board and performs the first that
 * works. NextHint rebuilds a board from the person's position and takes one step on it, while
 * Explain keeps one board and loops until it is full or stuck. ApplyStep writes a step back into a
 * position, so that the next NextHint starts from its placements and strikes.
 */
#include "hint.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include "expert.h"
#include "geometry.h"
#include "symbols.h"

namespace mosalix::puzzle {
namespace {

// The kind stays None, and the other fields keep their defaults. When a stopped chain search
// returns through here, the half-filled hint of NextHint is dropped.
Hint Reason(Verdict verdict, std::string sentence) {
  Hint hint;
  hint.verdict = verdict;
  hint.sentence = std::move(sentence);
  return hint;
}

// The Search step where the techniques are stuck: the solution's symbol in
// the empty cell of fewest candidates.
Step SearchStep(const Board& board, const Cells& solution) {
  // Starting one above the symbol count lets the first empty cell win, and the strict comparison
  // below keeps the earliest cell on a tie. The board must have an empty cell, or best stays -1
  // and is used as an index.
  int best = -1, fewest = kSymbolCount + 1;
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (board.Value(cell) >= 0) continue;
    const int n = BitCount(board.Candidates(cell));
    if (n < fewest) {
      best = cell;
      fewest = n;
    }
  }
  Step step;
  step.technique = Technique::Search;
  // SymbolIndex counts from 1 here, while masks and placements count from 0.
  const int s = SymbolIndex(solution[static_cast<std::size_t>(best)]) - 1;
  step.symbols = Bit(s);
  step.AddPlacement(best, s);
  step.cells.front().pattern = board.Candidates(best);
  Describe(step);
  return step;
}

}  // namespace

bool TakeStep(Board& board, Step& step, Counts& counts, int maxStep, const ForcingOptions& forcing) {
  if (board.Broken() || board.EmptyCells() == 0) return false;
  bool taken = board.PlaceSingle(counts, &step);
  // The break relies on the enum running from Pointing to HiddenQuad with step numbers that never
  // go down. PlaceSingle above is tried whatever maxStep is.
  for (int t = static_cast<int>(Technique::Pointing); !taken && t <= static_cast<int>(Technique::HiddenQuad); ++t) {
    if (StepOf(static_cast<Technique>(t)) > maxStep) break;
    taken = board.Apply(static_cast<Technique>(t), false, counts, &step);
  }
  // PlaceSingle and Apply are handed the counts and the step; the two finders below only return a
  // step, so performing and counting it is done here.
  if (!taken && maxStep >= 4) {
    if (std::optional<Step> found = FindExpertStep(board)) {
      step = std::move(*found);
      board.Perform(step);
      ++counts[static_cast<int>(step.technique)];
      taken = true;
    }
  }
  if (!taken && maxStep >= 5) {
    if (std::optional<Step> found = FindChainStep(board, forcing)) {
      step = std::move(*found);
      board.Perform(step);
      ++counts[static_cast<int>(step.technique)];
      taken = true;
    }
  }
  if (taken) Describe(step);
  return taken;
}

Hint NextHint(const Position& position, const HintOptions& options) {
  CheckCells(position.givens);
  CheckCells(position.cells);
  Hint hint;
  hint.conflicts = search::FindConflicts(position.cells);
  if (!hint.conflicts.empty()) {
    hint.verdict = Verdict::Conflicts;
    hint.sentence = words::ConflictHintSentence(hint.conflicts);
    return hint;
  }

  Cells solution{};
  if (options.solution != nullptr) {
    // Checked against the givens, not the typed cells, so a typing mistake is reported as a wrong
    // symbol further down and not as a bad solution.
    if (!search::IsSolution(position.givens, *options.solution)) {
      throw std::invalid_argument("la solution donnée n'est pas une solution de la grille");
    }
    solution = *options.solution;
  } else {
    // The search also starts from the givens alone: a wrong typed symbol must not turn a proper
    // puzzle into one without a solution.
    const search::Outcome outcome = search::CountSolutions(position.givens, options.limits);
    if (outcome.verdict != Verdict::One) return Reason(outcome.verdict, words::NoHintSentence(outcome.verdict));
    solution = outcome.solution;
  }

  for (int cell = 0; cell < kCellCount; ++cell) {
    const char ch = position.cells[static_cast<std::size_t>(cell)];
    if (ch != '\0' && ch != solution[static_cast<std::size_t>(cell)]) hint.wrongCells.push_back(cell);
  }
  hint.verdict = Verdict::One;
  if (!hint.wrongCells.empty()) {
    hint.kind = HintKind::WrongSymbol;
    hint.sentence = WrongSymbolSentence(position, hint.wrongCells);
    return hint;
  }

  // The board is big; keep it off the stack.
  const auto board = std::make_unique<Board>();
  board->Load(position.cells);
  // Wrong symbols have already returned, so a full board here is the solution itself.
  if (board->EmptyCells() == 0) {
    hint.kind = HintKind::Solved;
    hint.sentence = "La grille est résolue.";
    return hint;
  }
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (position.cells[static_cast<std::size_t>(cell)] != '\0') continue;
    // Masks out the solution's symbol before striking. With solution symbol 3 (bit value 8) and
    // strikes 1010 in binary, only 0010 is left and only symbol 1 is removed.
    const Mask keep = Bit(SymbolIndex(solution[static_cast<std::size_t>(cell)]) - 1);
    for (const int s : SetBits(position.struck[static_cast<std::size_t>(cell)] & ~keep)) board->Remove(cell, s);
  }
  Counts counts{};
  hint.kind = HintKind::Step;
  // Stuck, the board is as it was: a step that is not found changes no
  // candidate (and it cannot be broken: the solution's candidates are kept).
  ForcingOptions forcing;
  forcing.stop = options.limits.stop;
  forcing.progress = options.chainProgress;
  if (!TakeStep(*board, hint.step, counts, options.chains ? 5 : 4, forcing)) {
    // A raised stop flag means the chains may not have been looked through, so the answer is
    // Undecided and not a Search step.
    if (options.chains && options.limits.stop != nullptr && options.limits.stop->load()) {
      return Reason(Verdict::Undecided, "La recherche de l'indice a été arrêtée.");
    }
    hint.step = SearchStep(*board, solution);
  }
  hint.sentence = hint.step.sentence;
  return hint;
}

// Needs at least one wrong cell. The count leaves out the one named: three wrong cells give
// "Autres cases fausses : 2."
std::string WrongSymbolSentence(const Position& position, const std::vector<int>& wrongCells) {
  const int cell = wrongCells.front();
  std::string sentence = "Erreur : le " + std::string(1, position.cells[static_cast<std::size_t>(cell)]) + " de " +
                         CellLabel(cell) + " n'est pas celui de la solution.";
  if (wrongCells.size() > 1) sentence += " Autres cases fausses : " + std::to_string(wrongCells.size() - 1) + ".";
  return sentence;
}

void ApplyStep(const Step& step, Position& position) {
  for (const StepCell& c : step.cells) {
    if (c.placed >= 0) {
      position.cells[static_cast<std::size_t>(c.cell)] = IndexSymbolChar(c.placed);
      // A filled cell needs no strikes. Clearing comes before the OR below, which adds to the
      // strikes that earlier steps left on a cell still empty.
      position.struck[static_cast<std::size_t>(c.cell)] = 0;
    }
    position.struck[static_cast<std::size_t>(c.cell)] |= c.struck;
  }
}

Explanation Explain(const Cells& grid, const ExplainOptions& options) {
  CheckCells(grid);
  Explanation explanation;
  for (char ch : grid) explanation.givens += ch != '\0';
  explanation.conflicts = search::FindConflicts(grid);
  if (!explanation.conflicts.empty()) {
    explanation.verdict = Verdict::Conflicts;
    return explanation;
  }
  const auto board = std::make_unique<Board>();
  board->Load(grid);
  if (options.struck != nullptr) {
    for (int cell = 0; cell < kCellCount; ++cell) {
      if (grid[static_cast<std::size_t>(cell)] != '\0') continue;
      for (const int s : SetBits((*options.struck)[static_cast<std::size_t>(cell)] & kFullMask)) board->Remove(cell, s);
    }
  }
  Step step;
  // Each side borrows the other's stop flag when its own is null, so one flag is enough to stop
  // both the search and the chains.
  search::Limits limits = options.limits;
  if (limits.stop == nullptr) limits.stop = options.stop;
  ForcingOptions forcing;
  forcing.stop = options.stop != nullptr ? options.stop : limits.stop;
  forcing.progress = options.chainProgress;
  // With chains, the verdict of the search at the first stall of steps 1 to 4.
  std::optional<search::Outcome> outcome;
  // Every round starts again from the easiest techniques, so a chain is looked for only when steps
  // 1 to 4 are stuck at that moment.
  for (;;) {
    bool taken = TakeStep(*board, step, explanation.counts);
    if (!taken && options.chains && !board->Broken() && !board->Solved()) {
      // Kept across rounds, so the search runs once at most. It reads the original grid, not the
      // board, and any verdict but One ends the loop before a chain is tried.
      if (!outcome) outcome = search::CountSolutions(grid, limits);
      if (outcome->verdict != search::Verdict::One) break;
      taken = TakeStep(*board, step, explanation.counts, 5, forcing);
    }
    if (!taken) break;
    explanation.steps.push_back(std::move(step));
    // The step was moved into the list; the next one must start from an empty value.
    step = Step{};
    if (options.progress) options.progress(static_cast<int>(explanation.steps.size()), board->EmptyCells());
    if (options.stop != nullptr && options.stop->load(std::memory_order_relaxed)) {
      explanation.stopped = true;
      explanation.verdict = Verdict::Undecided;
      explanation.steps.clear();
      return explanation;
    }
  }
  explanation.reached = board->Texts();
  // A contradiction reached by the techniques means no solution, and a full board means exactly
  // one; neither needs the search.
  if (board->Broken()) {
    explanation.verdict = Verdict::None;
  } else if (board->Solved()) {
    explanation.verdict = Verdict::One;
  } else {
    explanation.left = board->EmptyCells();
    if (!outcome) outcome = search::CountSolutions(grid, limits);
    explanation.verdict = outcome->verdict;
    // The chains stop only when stopped.
    if (outcome->verdict == Verdict::One && options.chains) {
      explanation.verdict = Verdict::Undecided;
      explanation.stopped = true;
    }
    // An undecided search is reported as stopped only if options.stop is raised; one ended by its
    // other limits is not.
    if (outcome->verdict == Verdict::Undecided) explanation.stopped = options.stop != nullptr && options.stop->load();
  }
  if (explanation.verdict != Verdict::One) {
    explanation.steps.clear();
    explanation.counts = Counts{};
  } else if (explanation.left > 0) {
    // Reached only without chains, since the branch above turns One with chains into Undecided.
    // Search is counted here though the list holds no such step.
    explanation.counts[static_cast<int>(Technique::Search)] = 1;
  }
  return explanation;
}

}  // namespace mosalix::puzzle
