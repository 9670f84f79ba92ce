// sdk36 explain: every step from a grid to its solution, or to the first
// stall of the techniques, one numbered line a step, then the techniques
// used and the level; or why there is no explanation.

#include <algorithm>
#include <string>
#include <vector>

#include "command.h"
#include "game_state.h"
#include "hint.h"
#include "reports.h"
#include "search.h"
#include "symbols.h"

namespace mosalix::cli {
namespace {

// The level the steps show: the highest step taken, 5 ("extrême") when the
// search has to finish the grid.
puzzle::Level LevelOf(const puzzle::Explanation& e) {
  return static_cast<puzzle::Level>(std::max(1, puzzle::HighestStep(e.counts)));
}

// What explain found: the explanation, and for a game the entries that are
// not the puzzle's solution (`wrongKnown`: its solution was found).
struct Found {
  puzzle::Explanation e;
  std::vector<int> wrong;
  bool wrongKnown = false;
};

std::string Text(const GridInput& input, const std::string& file, const Found& found) {
  const puzzle::Explanation& e = found.e;
  std::string out = GridHeading(file, e.givens) + GameHeading(input);
  out += VerdictLines(e.verdict, e.conflicts);
  if (found.wrongKnown) out += WrongEntriesLine(found.wrong);
  if (!found.wrong.empty()) return out + "Pas d'explication : des entrées ne sont pas celles de la solution.\n";
  if (e.verdict != search::Verdict::One) return out + "Pas d'explication : " + VerdictSentence(e.verdict) + ".\n";
  if (!e.steps.empty()) {
    out += "Étapes :\n";
    const std::size_t width = std::to_string(e.steps.size()).size();
    for (std::size_t i = 0; i < e.steps.size(); ++i) {
      const std::string number = std::to_string(i + 1);
      out += std::string(2 + width - number.size(), ' ') + number + ". " + e.steps[i].sentence + "\n";
    }
    out += "Techniques employées (nombre d'étapes) :\n" + TechniqueLines(e.counts, false);
  }
  if (e.left > 0) {
    const std::size_t n = e.steps.size();
    out += "Les techniques sont bloquées après " + std::to_string(n) + " " + Agreed(n, "étape", "étapes") + " : " +
           std::to_string(e.left) + " " + Agreed(static_cast<std::uint64_t>(e.left), "case reste", "cases restent") +
           " pour la recherche.\n";
  }
  // A game's steps go on from where it stands: their level is that of what is left.
  return out + (input.game ? "Niveau de ce qui reste : " : "Niveau : ") + puzzle::LevelName(LevelOf(e)) + ".\n";
}

std::string Json(const GridInput& input, const std::string& file, const Found& found) {
  const puzzle::Explanation& e = found.e;
  const bool proper = e.verdict == search::Verdict::One && found.wrong.empty();
  std::string out = "{\"file\":" + JsonString(file) + ",\"givens\":" + std::to_string(e.givens) + ",\"verdict\":\"" +
                    VerdictKey(e.verdict) + "\",\"level\":" + (proper ? JsonString(puzzle::LevelName(LevelOf(e))) : "null") + ",\"steps\":[";
  for (std::size_t i = 0; i < e.steps.size(); ++i) out += (i ? ",\n" : "\n") + JsonStep(e.steps[i]);
  return out + "],\"techniques\":" + (proper ? JsonTechniques(e.counts) : std::string("null")) +
         ",\"left\":" + std::to_string(e.left) + ",\"conflicts\":" + JsonConflicts(e.conflicts) +
         JsonGame(input, found.wrongKnown ? &found.wrong : nullptr) + "}\n";
}

// A game's explanation: the puzzle's verdict first, from its givens; then
// its entries against the solution; then the steps from the grid as it
// stands and the candidates struck, less any the solution holds.
Found ExplainGame(const GridInput& input, puzzle::ExplainOptions options, puzzle::Struck& struck) {
  Found found;
  puzzle::Explanation& e = found.e;
  e.conflicts = search::FindConflicts(input.position.givens);
  if (!e.conflicts.empty()) {
    e.verdict = search::Verdict::Conflicts;
    return found;
  }
  const search::Outcome outcome = search::CountSolutions(input.position.givens, options.limits);
  if (outcome.verdict != search::Verdict::One) {
    e.verdict = outcome.verdict;
    e.stopped = outcome.verdict == search::Verdict::Undecided && options.stop != nullptr && options.stop->load();
    return found;
  }
  found.wrongKnown = true;
  found.wrong = WrongEntries(input, outcome.solution);
  if (!found.wrong.empty()) {
    e.verdict = search::Verdict::One;
    return found;
  }
  for (int cell = 0; cell < kCellCount; ++cell) {
    const std::size_t at = static_cast<std::size_t>(cell);
    struck[at] &= ~Bit(SymbolIndex(outcome.solution[at]) - 1);
  }
  options.struck = &struck;
  e = puzzle::Explain(input.position.cells, options);
  return found;
}

// What the steps learned, for a game file: the puzzle's givens, the grid
// they reach, the candidates they struck, and what the game kept besides.
game::GameState Learned(const GridInput& input, const puzzle::Struck& struck, const puzzle::Explanation& e) {
  game::GameState state = input.state;
  puzzle::Position position{input.position.givens, input.position.cells, struck};
  for (const puzzle::Step& step : e.steps) puzzle::ApplyStep(step, position);
  if (!input.game) state.givens = input.position.givens;  // a grid file is its own puzzle
  state.cells = e.reached;
  state.struck = position.struck;
  // From the puzzle itself, the steps tell its level.
  if (state.level.empty() && input.Entries() == 0 && input.Struck() == 0) state.level = puzzle::LevelName(LevelOf(e));
  return state;
}

std::string ExplainProgress(int steps, int empty) {
  return "Explication : " + std::to_string(steps) + " " + Agreed(static_cast<std::uint64_t>(steps), "étape", "étapes") + ", " +
         std::to_string(empty) + " " + Agreed(static_cast<std::uint64_t>(empty), "case vide", "cases vides");
}

}  // namespace

ExitStatus Explain(const Arguments& arguments) {
  const std::string& file = arguments.Operand();
  const GridInput input = ReadInput(file);

  // The steps, then, where they stall, the search that tells the verdict:
  // each shows its progress on a terminal after a second, and Ctrl-C ends
  // either.
  WatchedSearch watched(0);
  ProgressLine progress;
  puzzle::ExplainOptions options;
  options.limits = watched.Limits();
  options.stop = options.limits.stop;
  options.chains = WithChains(arguments);
  // A chain that takes a while says which, on the same line.
  int steps = 0, empty = 0;
  options.progress = [&progress, &steps, &empty](int stepsNow, int emptyNow) {
    steps = stepsNow;
    empty = emptyNow;
    progress.Show(ExplainProgress(steps, empty));
  };
  options.chainProgress = [&](puzzle::Technique technique, int depth, int done, int total) {
    progress.Show(ExplainProgress(steps, empty) + " ; " + ChainProgress(technique, depth, done, total));
  };
  puzzle::Struck struck = input.position.struck;
  Found found;
  if (input.game) {
    found = ExplainGame(input, options, struck);
  } else {
    found.e = puzzle::Explain(input.position.cells, options);
  }
  puzzle::Explanation& e = found.e;
  e.givens = input.Givens();
  progress.Erase();
  watched.Finished();
  if (e.stopped || (watched.Interrupted() && e.verdict == search::Verdict::Undecided)) {
    return ReportInterrupted("Explication");
  }

  if (arguments.Has("-o") && e.verdict == search::Verdict::One && found.wrong.empty()) {
    StoreResult(arguments.Text("-o"), Learned(input, struck, e));
  }
  Print(arguments.Has("--json") ? Json(input, file, found) : Text(input, file, found));
  return VerdictStatus(e.verdict);
}

}  // namespace mosalix::cli
