// sdk36 solve and sdk36 check: the complete solver on a grid file.
//
// Both load the grid, name the conflicts among its givens, and count its
// solutions up to two; solve writes a solution, check writes a report. Their
// exit status tells the verdict: 0 one solution, 3 several, 4 none, 5
// undecided (time limit), 130 interrupted by Ctrl-C, 2 bad input or usage.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command.h"
#include "gridfile.h"
#include "memory_grid.h"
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

// Set by SIGINT; the search polls it and ends undecided.
std::atomic<bool> interruptRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void OnInterrupt(int) { interruptRequested.store(true, std::memory_order_relaxed); }

struct Options {
  std::string file;
  bool haveOutput = false;
  std::string output;
  double timeout = 0;  // seconds; 0: none
  bool json = false;
};

double ReadTimeout(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod also takes "inf", "nan" and hexadecimal numbers: only plain decimals are timeouts.
  const bool plain = !text.empty() && text.find_first_not_of("0123456789.,") == std::string::npos;
  if (!plain || end == nullptr || *end != '\0' || !(value > 0) || value > 1e9) {
    throw Failure{"L'option « --timeout » attend un nombre de secondes positif, pas « " + text + " »."};
  }
  return value;
}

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

// "1 234 567": digits grouped by three, as French writes them.
std::string Grouped(std::uint64_t value) {
  std::string digits = std::to_string(value);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), " ");
  return digits;
}

// "2,5 s": seconds with a decimal comma.
std::string Seconds(double seconds, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, seconds);
  std::string out = text;
  for (char& ch : out) {
    if (ch == '.') ch = ',';
  }
  return out + " s";
}

std::string CellName(int n) {
  return "ligne " + std::to_string(RowOf(n) + 1) + ", colonne " + std::to_string(ColumnOf(n) + 1);
}

std::string UnitName(const search::Conflict& c) {
  switch (c.unit) {
    case search::UnitKind::Row: return "la ligne " + std::to_string(c.index + 1);
    case search::UnitKind::Column: return "la colonne " + std::to_string(c.index + 1);
    case search::UnitKind::Box: break;
  }
  return "le bloc " + std::to_string(c.index + 1);
}

std::string ConflictSentence(const search::Conflict& c) {
  return "Le symbole « " + std::string(1, c.symbol) + " » figure deux fois dans " + UnitName(c) + " : " +
         CellName(c.first) + " et " + CellName(c.second) + ".";
}

// The one-line display of a long search on standard error, when that is a
// terminal: shown after the first second, rewritten about every 100 ms,
// erased at the end.
class ProgressLine {
 public:
  ProgressLine() : enabled_(isatty(STDERR_FILENO) == 1) {}
  ~ProgressLine() { Erase(); }

  void Show(const search::Stats& stats) {
    if (!enabled_ || stats.seconds < 1.0) return;
    const std::string line = "Recherche en cours : " + Seconds(stats.seconds, 1) + ", " + Grouped(stats.conflicts) +
                             " conflits (Ctrl-C pour arrêter)";
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    std::fflush(stderr);
    shown_ = true;
  }
  void Erase() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
  }

 private:
  bool enabled_;
  bool shown_ = false;
};

// Counts the solutions under the options' time limit, with the progress
// display and Ctrl-C wired to the search.
search::Outcome Count(const search::Cells& givens, const Options& options) {
  ProgressLine progress;
  search::Limits limits;
  limits.seconds = options.timeout;
  limits.stop = &interruptRequested;
  limits.progress = [&progress](const search::Stats& stats) { progress.Show(stats); };
  interruptRequested.store(false);
  // The handler stays until the process ends: a Ctrl-C while the result is
  // being written then lets the writing finish instead of leaving half a file.
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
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
  const bool interrupted = interruptRequested.load();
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

const char* UnitCode(search::UnitKind kind) {
  switch (kind) {
    case search::UnitKind::Row: return "row";
    case search::UnitKind::Column: return "column";
    case search::UnitKind::Box: break;
  }
  return "box";
}

// `text` as a JSON string: quotes, backslashes and control characters
// escaped; a byte that is not part of valid UTF-8 becomes U+FFFD.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char b = p[i];
    if (b == '"' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
      ++i;
    } else if (b < 0x20 || b == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", b);
      out += escaped;
      ++i;
    } else if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
    } else {
      // The length of a well-formed sequence starting here, or 0.
      std::size_t length = 0;
      if (b >= 0xC2 && b <= 0xDF) length = 2;
      else if (b >= 0xE0 && b <= 0xEF) length = 3;
      else if (b >= 0xF0 && b <= 0xF4) length = 4;
      bool ok = length != 0 && i + length <= n;
      for (std::size_t k = 1; ok && k < length; ++k) ok = (p[i + k] & 0xC0) == 0x80;
      if (ok && length == 3) {
        const unsigned char c = p[i + 1];
        ok = !(b == 0xE0 && c < 0xA0) && !(b == 0xED && c > 0x9F);  // overlong, surrogates
      }
      if (ok && length == 4) {
        const unsigned char c = p[i + 1];
        ok = !(b == 0xF0 && c < 0x90) && !(b == 0xF4 && c > 0x8F);  // overlong, beyond U+10FFFF
      }
      if (ok) {
        out.append(text, i, length);
        i += length;
      } else {
        out += "\\ufffd";
        ++i;
      }
    }
  }
  return out + "\"";
}

std::string JsonCell(int n) {
  return "{\"row\":" + std::to_string(RowOf(n) + 1) + ",\"column\":" + std::to_string(ColumnOf(n) + 1) + "}";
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
  std::string text = "Grille : " + r.file + "\n";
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
  std::string json = "{\"file\":" + JsonString(r.file) + ",\"givens\":" + std::to_string(r.givens) + ",\"conflicts\":[";
  for (std::size_t i = 0; i < r.conflicts.size(); ++i) {
    const search::Conflict& c = r.conflicts[i];
    if (i > 0) json += ",";
    json += std::string("{\"unit\":\"") + UnitCode(c.unit) + "\",\"index\":" + std::to_string(c.index + 1) +
            ",\"symbol\":\"" + c.symbol + "\",\"cells\":[" + JsonCell(c.first) + "," + JsonCell(c.second) + "]}";
  }
  const bool found = r.outcome.verdict != Verdict::None && r.outcome.solution[0] != '\0';
  json += std::string("],\"verdict\":\"") + VerdictCode(r.outcome.verdict) + "\",\"verdict_text\":" +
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
  if (interruptRequested.load() && report.outcome.verdict == Verdict::Undecided) return Interrupted();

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
