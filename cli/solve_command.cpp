// sdk36 solve and sdk36 check: the complete solver on a grid file.
//
// Both load the grid, name the conflicts among its givens, and count its
// solutions up to two; solve writes a solution, check writes a report. Their
// exit status tells the verdict: 0 one solution, 3 several, 4 none, 5
// undecided (time limit), 130 interrupted by Ctrl-C, 2 bad input or usage.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command.h"
#include "gridfile.h"
#include "memory_grid.h"
#include "reports.h"
#include "search.h"
#include "solver.h"

namespace mosalix::cli {

// Listed in sdk36.cpp's command table.
extern const Command kSolveCommand;
extern const Command kCheckCommand;

namespace {

using search::Verdict;

constexpr int kOneSolution = 0;
constexpr int kSeveralSolutions = 3;
constexpr int kNoSolution = 4;
constexpr int kUndecided = 5;
constexpr int kInterrupted = 130;

// Set by Ctrl-C once the search starts; the search polls it and ends undecided.
const std::atomic<bool>* interruptRequested = nullptr;

bool InterruptRequested() { return interruptRequested != nullptr && interruptRequested->load(); }

struct Options {
  std::string file;
  bool haveOutput = false;
  std::string output;
  double timeout = 0;  // seconds; 0: none
  bool json = false;
};

Options Parse(const char* name, const std::vector<std::string>& args, bool check) {
  const Arguments read = check ? ReadArguments(args, {{"--timeout", true}, {"--json", false}})
                               : ReadArguments(args, {{"--timeout", true}, {"-o", true}});
  Options options;
  if (read.Has("--timeout")) {
    std::string text = read.Value("--timeout");
    for (char& ch : text) {
      if (ch == ',') ch = '.';  // "2,5" as a French user types it
    }
    options.timeout = ReadTimeout(text);
  }
  options.json = read.Has("--json");
  if (read.Has("-o")) {
    options.haveOutput = true;
    options.output = read.Value("-o");
    if (options.output.empty()) throw Failure{"L'option « -o » attend un nom de fichier."};
  }
  if (read.operands.size() > 1) throw Failure{"Un seul fichier est attendu, « " + read.operands[1] + " » est de trop."};
  if (read.operands.empty() || read.operands[0].empty()) {
    throw Failure{std::string("La commande « ") + name + " » attend le nom d'un fichier de grille."};
  }
  options.file = read.operands[0];
  return options;
}

search::Cells Load(const std::string& file) {
  gridfile::GridTexts texts{};
  const gridfile::LoadResult loaded = gridfile::ReadGridFile(file, texts);
  if (loaded.status != gridfile::LoadStatus::Complete) throw Failure{loaded.message};
  search::Cells cells{};
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = texts[i];
  return cells;
}

MemoryGrid ToGrid(const search::Cells& cells) {
  MemoryGrid grid;
  for (int n = 1; n <= kCellCount; ++n) grid.WriteCellText(n, cells[static_cast<std::size_t>(n - 1)]);
  return grid;
}

// Counts the solutions under the options' time limit, with the progress
// display and Ctrl-C wired to the search.
search::Outcome Count(const search::Cells& givens, const Options& options) {
  SearchProgressLine progress;
  search::Limits limits;
  limits.seconds = options.timeout;
  interruptRequested = &CatchInterrupt();
  limits.stop = interruptRequested;
  limits.progress = [&progress](const search::Stats& stats) { progress.Show(stats); };
  search::Outcome outcome = search::CountSolutions(givens, limits);
  progress.Erase();
  return outcome;
}

// Ctrl-C during the search: the answer is dropped, nothing is written.
int Interrupted() {
  std::fputs("Recherche interrompue (Ctrl-C) : rien n'a été écrit.\n", stderr);
  return kInterrupted;
}

std::string LimitText(const Options& options) { return Seconds(options.timeout, options.timeout < 10 ? 1 : 0); }

int Solve(const std::vector<std::string>& args) {
  const Options options = Parse("solve", args, false);
  const search::Cells givens = Load(options.file);

  const std::vector<search::Conflict> conflicts = search::FindConflicts(givens);
  if (!conflicts.empty()) {
    std::string text = "La grille n'a aucune solution : des données se contredisent.\n";
    for (const search::Conflict& c : conflicts) text += "  " + ConflictSentence(c) + "\n";
    std::fputs(text.c_str(), stderr);
    return kNoSolution;
  }

  const search::Outcome outcome = Count(givens, options);
  const bool interrupted = InterruptRequested();
  if (interrupted && outcome.verdict == Verdict::Undecided) return Interrupted();

  const bool found = outcome.verdict == Verdict::One || outcome.verdict == Verdict::Several ||
                     (outcome.verdict == Verdict::Undecided && outcome.solution[0] != '\0');
  if (found) {
    const MemoryGrid grid = ToGrid(outcome.solution);
    if (options.haveOutput) {
      const gridfile::StoreResult stored = gridfile::Store(options.output, grid);
      if (stored.status != gridfile::StoreStatus::Complete) throw Failure{stored.message};
    } else {
      Print(gridfile::GridFileText(grid, "\n"));
    }
  }

  switch (outcome.verdict) {
    case Verdict::One:
      std::fputs("La grille a une seule solution.\n", stderr);
      return kOneSolution;
    case Verdict::Several:
      std::fputs("La grille a plusieurs solutions ; en voici une.\n", stderr);
      return kSeveralSolutions;
    case Verdict::None:
      std::fputs("La grille n'a aucune solution.\n", stderr);
      return kNoSolution;
    case Verdict::Undecided: break;
  }
  if (found) {
    std::fprintf(stderr, "Indécis : une solution a été trouvée, mais son unicité n'a pas pu être établie en %s.\n",
                 LimitText(options).c_str());
  } else {
    std::fprintf(stderr, "Indécis : aucune solution trouvée ni exclue en %s.\n", LimitText(options).c_str());
  }
  return kUndecided;
}

// ---------------------------------------------------------------------------
// check

const char* VerdictText(Verdict v) {
  switch (v) {
    case Verdict::None: return "aucune solution";
    case Verdict::One: return "une seule solution";
    case Verdict::Several: return "plusieurs solutions";
    case Verdict::Undecided: break;
  }
  return "indécis";
}

const char* VerdictCode(Verdict v) {
  switch (v) {
    case Verdict::None: return "none";
    case Verdict::One: return "one";
    case Verdict::Several: return "several";
    case Verdict::Undecided: break;
  }
  return "undecided";
}

struct Report {
  std::string file;
  int givens = 0;
  std::vector<search::Conflict> conflicts;
  search::Outcome outcome;
  int emptyAfterRun = 0;  // empty cells the "Solution" run leaves
  double timeout = 0;
};

std::string TextReport(const Report& r) {
  std::string text = "Grille : " + gridfile::ShownName(r.file) + "\n";
  text += "Données : " + std::to_string(r.givens) + " cases remplies sur " + std::to_string(kCellCount) + ".\n";
  if (r.conflicts.empty()) {
    text += "Conflits entre les données : aucun.\n";
  } else {
    text += "Conflits entre les données : " + std::to_string(r.conflicts.size()) + ".\n";
    for (const search::Conflict& c : r.conflicts) text += "  " + ConflictSentence(c) + "\n";
  }
  text += std::string("Verdict : ") + VerdictText(r.outcome.verdict);
  if (r.outcome.verdict == Verdict::Undecided) {
    text += r.outcome.solution[0] != '\0' ? " (une solution trouvée, unicité non établie" : " (rien d'établi";
    text += " en " + Seconds(r.timeout, r.timeout < 10 ? 1 : 0) + ")";
  }
  text += ".\n";
  const search::Stats& s = r.outcome.stats;
  text += "Recherche : " + Seconds(s.seconds, 3) + ", " + Grouped(s.decisions) + " décisions, " + Grouped(s.conflicts) +
          " conflits.\n";
  text += "Passe « Solution » (T1 à T4, comme au démarrage) : ";
  text += r.emptyAfterRun == 0 ? std::string("elle remplit la grille entièrement.\n")
                               : "elle laisse " + std::to_string(r.emptyAfterRun) + " case" +
                                     (r.emptyAfterRun > 1 ? "s" : "") + " vide" + (r.emptyAfterRun > 1 ? "s" : "") +
                                     ".\n";
  return text;
}

std::string JsonReport(const Report& r) {
  const search::Stats& s = r.outcome.stats;
  std::string json = "{\"file\":" + JsonString(r.file) + ",\"givens\":" + std::to_string(r.givens) +
                     ",\"conflicts\":" + JsonConflicts(r.conflicts);
  const bool found = r.outcome.verdict != Verdict::None && r.outcome.solution[0] != '\0';
  json += std::string(",\"verdict\":\"") + VerdictCode(r.outcome.verdict) + "\",\"verdict_text\":" +
          JsonString(VerdictText(r.outcome.verdict)) + ",\"solution_found\":" + (found ? "true" : "false") +
          ",\"seconds\":";
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.6f", s.seconds);
  json += seconds;
  json += ",\"decisions\":" + std::to_string(s.decisions) + ",\"search_conflicts\":" + std::to_string(s.conflicts) +
          ",\"solution_run_fills_grid\":" + (r.emptyAfterRun == 0 ? "true" : "false") +
          ",\"solution_run_empty_cells\":" + std::to_string(r.emptyAfterRun) + "}\n";
  return json;
}

int ExitStatus(Verdict v) {
  switch (v) {
    case Verdict::None: return kNoSolution;
    case Verdict::One: return kOneSolution;
    case Verdict::Several: return kSeveralSolutions;
    case Verdict::Undecided: break;
  }
  return kUndecided;
}

int Check(const std::vector<std::string>& args) {
  const Options options = Parse("check", args, true);
  Report report;
  report.file = options.file;
  report.timeout = options.timeout;
  const search::Cells givens = Load(options.file);
  for (char ch : givens) report.givens += ch != '\0' ? 1 : 0;
  report.conflicts = search::FindConflicts(givens);
  report.outcome = Count(givens, options);
  if (InterruptRequested() && report.outcome.verdict == Verdict::Undecided) return Interrupted();

  // The window's "Solution" run with its start-up switches, without pauses.
  MemoryGrid grid = ToGrid(givens);
  SolutionRun(grid);
  report.emptyAfterRun = grid.EmptyCells();

  Print(options.json ? JsonReport(report) : TextReport(report));
  return ExitStatus(report.outcome.verdict);
}

}  // namespace

const Command kSolveCommand{
    "solve",
    "sdk36 solve FICHIER [-o SORTIE] [--timeout SECONDES]\n",
    "sdk36 solve : résout la grille du fichier FICHIER et dit, sur la sortie d'erreur, si\n"
    "sa solution est unique. La solution, vérifiée, est écrite sur la sortie standard\n"
    "(36 lignes, comme « run ») ou enregistrée dans SORTIE (fichier .sdk).\n"
    "\n"
    "  -o SORTIE             enregistre la solution dans SORTIE au lieu de l'écrire\n"
    "  --timeout SECONDES    abandonne la recherche après ce temps (aucune limite par défaut)\n"
    "\n"
    "Une recherche de plus d'une seconde s'affiche sur la sortie d'erreur quand c'est un\n"
    "terminal ; Ctrl-C l'arrête sans rien écrire.\n"
    "Code de sortie : 0 une seule solution, 3 plusieurs (l'une est écrite), 4 aucune\n"
    "(rien n'est écrit ; des données qui se contredisent sont nommées), 5 indécis dans\n"
    "le temps donné (une solution trouvée est écrite), 130 interrompu par Ctrl-C,\n"
    "2 en cas d'erreur.\n",
    Solve};

const Command kCheckCommand{
    "check",
    "sdk36 check FICHIER [--timeout SECONDES] [--json]\n",
    "sdk36 check : écrit un rapport sur la grille du fichier FICHIER : le nombre de cases\n"
    "remplies, les conflits entre elles (ligne, colonne), le verdict (aucune solution,\n"
    "une seule solution, plusieurs solutions ou indécis), et si la passe « Solution »\n"
    "de la fenêtre, avec les passes du démarrage (T1 à T4), remplit la grille.\n"
    "\n"
    "  --timeout SECONDES    abandonne la recherche après ce temps (aucune limite par défaut)\n"
    "  --json                écrit les mêmes faits en un objet JSON, pour les scripts\n"
    "\n"
    "Code de sortie : celui de « solve » (0 une seule solution, 3 plusieurs, 4 aucune,\n"
    "5 indécis, 130 interrompu, 2 en cas d'erreur).\n",
    Check};

}  // namespace mosalix::cli
