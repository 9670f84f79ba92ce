// sdk36 hint: the next step of a grid, told in French (the easiest step that
// applies, its technique, its cells and what it does), or why there is none.

#include <string>

#include "command.h"
#include "hint.h"
#include "reports.h"

namespace mosalix::cli {
namespace {

std::string Text(const std::string& file, int givens, const puzzle::Hint& hint) {
  std::string out = GridHeading(file, givens);
  if (hint.kind == puzzle::HintKind::Conflicts) {
    return out + ConflictReport(hint.conflicts) + "Pas d'indice : " + words::ConflictingGivens() + ".\n";
  }
  const search::Verdict verdict = SearchVerdict(hint.kind);
  out += std::string("Verdict : ") + VerdictWords(verdict) + ".\n";
  if (verdict != search::Verdict::One) return out + "Pas d'indice : " + VerdictSentence(verdict) + ".\n";
  if (hint.kind == puzzle::HintKind::Solved) return out + "Pas d'indice : la grille est remplie.\n";
  return out + "Indice : " + hint.sentence + "\nTechnique : " + TechniqueWithLevel(hint.step.technique) +
         ".\nCases :\n" + StepCellLines(hint.step);
}

std::string Json(const std::string& file, int givens, const puzzle::Hint& hint) {
  const char* verdict =
      hint.kind == puzzle::HintKind::Conflicts ? "conflicts" : VerdictKey(SearchVerdict(hint.kind));
  return "{\"file\":" + JsonString(file) + ",\"givens\":" + std::to_string(givens) + ",\"verdict\":\"" + verdict +
         "\",\"solved\":" + (hint.kind == puzzle::HintKind::Solved ? "true" : "false") +
         ",\"step\":" + (hint.kind == puzzle::HintKind::Step ? JsonStep(hint.step) : "null") +
         ",\"conflicts\":" + JsonConflicts(hint.conflicts) + "}\n";
}

}  // namespace

ExitStatus Hint(const Arguments& arguments) {
  const std::string& file = arguments.Operand();
  puzzle::Position position;
  position.givens = position.cells = ReadGrid(file);
  int givens = 0;
  for (char ch : position.givens) givens += ch != '\0';

  // The hint first searches for the one solution of the grid: a search that
  // lasts shows its progress, and Ctrl-C ends it.
  WatchedSearch watched(0);
  puzzle::HintOptions options;
  options.limits = watched.Limits();
  const puzzle::Hint hint = puzzle::NextHint(position, options);
  watched.Finished();
  if (watched.Interrupted() && hint.kind == puzzle::HintKind::Undecided) return ReportInterrupted("Recherche");

  Print(arguments.Has("--json") ? Json(file, givens, hint) : Text(file, givens, hint));
  return VerdictStatus(SearchVerdict(hint.kind));
}

}  // namespace mosalix::cli
