// sdk36 explain: every step from a grid to its solution, or to the first
// stall of the techniques, one numbered line a step, then the techniques
// used and the level; or why there is no explanation.

#include <algorithm>
#include <string>

#include "command.h"
#include "hint.h"
#include "memory_grid.h"
#include "reports.h"

namespace mosalix::cli {
namespace {

// The level the steps show: the highest step taken, 5 ("extrême") when the
// search has to finish the grid.
puzzle::Level LevelOf(const puzzle::Explanation& e) {
  return static_cast<puzzle::Level>(std::max(1, puzzle::HighestStep(e.counts)));
}

std::string Text(const std::string& file, const puzzle::Explanation& e) {
  std::string out = GridHeading(file, e.givens);
  if (e.verdict == puzzle::Verdict::Conflicts) {
    return out + ConflictReport(e.conflicts) + "Pas d'explication : " + words::ConflictingGivens() + ".\n";
  }
  const search::Verdict verdict = SearchVerdict(e.verdict);
  out += std::string("Verdict : ") + VerdictWords(verdict) + ".\n";
  if (verdict != search::Verdict::One) return out + "Pas d'explication : " + VerdictSentence(verdict) + ".\n";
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
  return out + "Niveau : " + puzzle::LevelName(LevelOf(e)) + ".\n";
}

std::string Json(const std::string& file, const puzzle::Explanation& e) {
  const bool proper = e.verdict == puzzle::Verdict::Proper;
  std::string out = "{\"file\":" + JsonString(file) + ",\"givens\":" + std::to_string(e.givens) + ",\"verdict\":\"" +
                    (e.verdict == puzzle::Verdict::Conflicts ? "conflicts" : VerdictKey(SearchVerdict(e.verdict))) +
                    "\",\"level\":" + (proper ? JsonString(puzzle::LevelName(LevelOf(e))) : "null") + ",\"steps\":[";
  for (std::size_t i = 0; i < e.steps.size(); ++i) out += (i ? ",\n" : "\n") + JsonStep(e.steps[i]);
  return out + "],\"techniques\":" + (proper ? JsonTechniques(e.counts) : std::string("null")) +
         ",\"left\":" + std::to_string(e.left) + ",\"conflicts\":" + JsonConflicts(e.conflicts) + "}\n";
}

}  // namespace

ExitStatus Explain(const Arguments& arguments) {
  const std::string& file = arguments.Operand();
  const gridfile::GridTexts grid = ReadGrid(file);

  // The steps, then, where they stall, the search that tells the verdict:
  // each shows its progress on a terminal after a second, and Ctrl-C ends
  // either.
  WatchedSearch watched(0);
  ProgressLine progress;
  puzzle::ExplainOptions options;
  options.limits = watched.Limits();
  options.stop = options.limits.stop;
  options.progress = [&progress](int steps, int empty) {
    progress.Show("Explication : " + std::to_string(steps) + " " + Agreed(static_cast<std::uint64_t>(steps), "étape", "étapes") +
                  ", " + std::to_string(empty) + " " + Agreed(static_cast<std::uint64_t>(empty), "case vide", "cases vides"));
  };
  const puzzle::Explanation e = puzzle::Explain(grid, options);
  progress.Erase();
  watched.Finished();
  if (e.stopped || (watched.Interrupted() && e.verdict == puzzle::Verdict::Undecided)) {
    return ReportInterrupted("Explication");
  }

  if (arguments.Has("-o") && e.verdict == puzzle::Verdict::Proper) {
    MemoryGrid reached;
    gridfile::FillCells(e.reached, reached);
    StoreGrid(arguments.Text("-o"), reached);
  }
  Print(arguments.Has("--json") ? Json(file, e) : Text(file, e));
  return VerdictStatus(SearchVerdict(e.verdict));
}

}  // namespace mosalix::cli
