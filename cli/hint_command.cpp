// sdk36 hint: the next step of a grid, told in French (the easiest step that
// applies, its technique, its cells and what it does), or why there is none.

#include <string>
#include <vector>

#include "command.h"
#include "hint.h"
#include "reports.h"

namespace mosalix::cli {
namespace {

std::string Text(const GridInput& input, const std::string& file, const puzzle::Hint& hint) {
  std::string out = GridHeading(file, input.Givens()) + GameHeading(input);
  out += VerdictLines(hint.verdict, hint.conflicts);
  if (hint.verdict != search::Verdict::One) return out + "Pas d'indice : " + VerdictSentence(hint.verdict) + ".\n";
  if (hint.kind == puzzle::HintKind::Solved) return out + "Pas d'indice : la grille est remplie.\n";
  if (hint.kind == puzzle::HintKind::WrongSymbol) {
    return out + "Indice : " + hint.sentence + "\n" + WrongEntriesLine(hint.wrongCells);
  }
  return out + "Indice : " + hint.sentence + "\nTechnique : " + TechniqueWithLevel(hint.step.technique) +
         ".\nCases :\n" + StepCellLines(hint.step);
}

std::string Json(const GridInput& input, const std::string& file, const puzzle::Hint& hint) {
  // The wrong entries are known once the solution is: they are none unless
  // the hint names them.
  const std::vector<int> none;
  const bool known = hint.verdict == search::Verdict::One;
  return "{\"file\":" + JsonString(file) + ",\"givens\":" + std::to_string(input.Givens()) +
         ",\"verdict\":\"" + VerdictKey(hint.verdict) +
         "\",\"solved\":" + (hint.kind == puzzle::HintKind::Solved ? "true" : "false") +
         ",\"step\":" + (hint.kind == puzzle::HintKind::Step ? JsonStep(hint.step) : "null") +
         ",\"conflicts\":" + JsonConflicts(hint.conflicts) +
         JsonGame(input, known ? (hint.kind == puzzle::HintKind::WrongSymbol ? &hint.wrongCells : &none) : nullptr) +
         "}\n";
}

}  // namespace

ExitStatus Hint(const Arguments& arguments) {
  const std::string& file = arguments.Operand();
  // A game goes on from where it stands: its entries told from its givens,
  // the candidates struck by the hints applied kept struck.
  const GridInput input = ReadInput(file);

  // The hint first searches for the one solution of the grid: a search that
  // lasts shows its progress, and Ctrl-C ends it.
  WatchedSearch watched(0);
  puzzle::HintOptions options;
  options.limits = watched.Limits();
  options.chains = WithChains(arguments);
  ProgressLine progress;
  options.chainProgress = [&progress](puzzle::Technique technique, int depth, int done, int total) {
    progress.Show("Indice : " + ChainProgress(technique, depth, done, total));
  };
  puzzle::Hint hint = puzzle::NextHint(input.position, options);
  if (hint.verdict == search::Verdict::Conflicts && input.game && search::FindConflicts(input.position.givens).empty()) {
    // Entries in conflict while the givens are not: the entries are told
    // against the puzzle's solution, and the wrong ones named.
    const search::Outcome outcome = search::CountSolutions(input.position.givens, options.limits);
    if (outcome.verdict == search::Verdict::One) {
      const std::vector<int> wrong = WrongEntries(input, outcome.solution);
      if (!wrong.empty()) {
        hint = puzzle::Hint{};
        hint.verdict = search::Verdict::One;
        hint.kind = puzzle::HintKind::WrongSymbol;
        hint.wrongCells = wrong;
        hint.sentence = puzzle::WrongSymbolSentence(input.position, wrong);
      }
    }
  }
  progress.Erase();
  watched.Finished();
  if (watched.Interrupted() && hint.verdict == search::Verdict::Undecided) return ReportInterrupted("Recherche");

  Print(arguments.Has("--json") ? Json(input, file, hint) : Text(input, file, hint));
  return VerdictStatus(hint.verdict);
}

}  // namespace mosalix::cli
