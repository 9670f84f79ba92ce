// sdk36 check: a report on a grid file: its givens, their conflicts, the
// verdict of the complete solver, and what the window's "Solution" run does.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "memory_grid.h"
#include "reports.h"
#include "search.h"
#include "solver.h"

namespace mosalix::cli {
namespace {

struct Report {
  std::string file;
  GridInput input;
  int givens = 0;
  int filled = 0;  // the cells filled: the givens, and a game's entries
  std::vector<search::Conflict> conflicts;
  search::Outcome outcome;
  int emptyAfterRun = 0;  // empty cells the "Solution" run leaves
  double timeout = 0;
  std::vector<int> wrong;  // a game's entries that are not the one solution's
  bool wrongKnown = false;  // a game whose one solution is known

  // The symbols the "Solution" run places.
  int PlacedByRun() const { return kCellCount - filled - emptyAfterRun; }
};

// What the window's "Solution" run does on the grid.
std::string SolutionRunText(const Report& r) {
  const int empty = r.emptyAfterRun;
  const std::string left = "laisse " + std::to_string(empty) + " " +
                           Agreed(static_cast<std::uint64_t>(empty), "case vide", "cases vides") + ".";
  if (r.filled == kCellCount) return "rien à remplir, la grille est déjà pleine.";
  if (!r.conflicts.empty()) {
    // It places symbols all the same, but no solution can come of it.
    const int placed = r.PlacedByRun();
    return std::string(words::ConflictingGivens()) + " : elle place " + std::to_string(placed) + " " +
           Agreed(static_cast<std::uint64_t>(placed), "symbole", "symboles") + " et " + left;
  }
  return empty == 0 ? "elle remplit la grille entièrement." : "elle " + left;
}

std::string TextReport(const Report& r) {
  std::string text = GridHeading(r.file, r.givens) + GameHeading(r.input) + ConflictReport(r.conflicts);
  text += std::string("Verdict : ") + VerdictWords(r.outcome.verdict);
  if (r.outcome.verdict == search::Verdict::Undecided) {
    text += r.outcome.solution[0] != '\0' ? " (une solution trouvée, unicité non établie" : " (rien d'établi";
    text += " en " + TimeLimit(r.timeout) + ")";
  }
  text += ".\n";
  if (r.wrongKnown) text += WrongEntriesLine(r.wrong);
  const search::Stats& s = r.outcome.stats;
  text += "Recherche : " + Seconds(s.seconds, 3) + ", " + Grouped(s.decisions) + " " +
          Agreed(s.decisions, "décision", "décisions") + ", " + Grouped(s.conflicts) + " " +
          Agreed(s.conflicts, "conflit", "conflits") + ".\n";
  return text + "Passe « Solution » (T1 à T4, comme au démarrage) : " + SolutionRunText(r) + "\n";
}

std::string JsonReport(const Report& r) {
  const search::Stats& s = r.outcome.stats;
  std::string json = "{\"file\":" + JsonString(r.file) + ",\"givens\":" + std::to_string(r.givens) +
                     ",\"conflicts\":" + JsonConflicts(r.conflicts);
  const bool found = r.outcome.verdict != search::Verdict::None && r.outcome.solution[0] != '\0';
  json += std::string(",\"verdict\":\"") + VerdictKey(r.outcome.verdict) + "\",\"verdict_text\":" +
          JsonString(VerdictWords(r.outcome.verdict)) + ",\"solution_found\":" + (found ? "true" : "false") +
          ",\"seconds\":";
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.6f", s.seconds);
  json += seconds;
  json += ",\"decisions\":" + std::to_string(s.decisions) + ",\"search_conflicts\":" + std::to_string(s.conflicts) +
          ",\"solution_run_fills_grid\":" + (r.emptyAfterRun == 0 ? "true" : "false") +
          ",\"solution_run_empty_cells\":" + std::to_string(r.emptyAfterRun) +
          ",\"solution_run_placed\":" + std::to_string(r.PlacedByRun()) +
          JsonGame(r.input, r.wrongKnown ? &r.wrong : nullptr) + "}\n";
  return json;
}

}  // namespace

ExitStatus Check(const Arguments& arguments) {
  Report report;
  report.file = arguments.Operand();
  report.timeout = arguments.Seconds("--timeout");
  // A game is checked as the window's "Vérifier" does: the verdict of its
  // givens, then its entries against the one solution.
  report.input = ReadInput(report.file);
  const search::Cells& givens = report.input.position.givens;
  report.givens = report.input.Givens();
  report.filled = report.givens + report.input.Entries();
  report.conflicts = search::FindConflicts(givens);

  WatchedSearch watched(report.timeout, SearchThreads(arguments));
  report.outcome = search::CountSolutions(givens, watched.Limits());
  watched.Finished();
  if (watched.Interrupted() && report.outcome.verdict == search::Verdict::Undecided) {
    return ReportInterrupted("Recherche");
  }

  if (report.input.game && report.outcome.verdict == search::Verdict::One) {
    report.wrongKnown = true;
    report.wrong = WrongEntries(report.input, report.outcome.solution);
  }

  // The window's "Solution" run with its start-up switches, without pauses,
  // on the grid as it stands.
  MemoryGrid grid;
  gridfile::FillCells(report.input.position.cells, grid);
  SolutionRun(grid);
  report.emptyAfterRun = grid.EmptyCells();

  Print(arguments.Has("--json") ? JsonReport(report) : TextReport(report));
  return VerdictStatus(report.outcome.verdict);
}

}  // namespace mosalix::cli
