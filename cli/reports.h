// What sdk36's subcommands share beyond their command line: reading and
// storing grid files, the French words of their reports (cells, conflicts,
// verdicts, seconds, techniques and steps), their JSON, the progress line of
// a long task, and Ctrl-C.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "command.h"
#include "grid_access.h"
#include "game_state.h"
#include "gridfile.h"
#include "hint.h"
#include "rating.h"
#include "search.h"
#include "step.h"
#include "words.h"

namespace mosalix::cli {

// ---- Grid files ----

// The cells of a grid file (gridfile::ReadGridFile); a Failure when it cannot be read.
gridfile::GridTexts ReadGrid(const std::string& file);

// Stores `cells` under `path` (gridfile::Store); a Failure when that fails.
void StoreGrid(const std::string& path, const CellTexts& cells);

// A grid file or a game file (".sdkp", game_file.h), as the commands read it.
struct GridInput {
  // A game file: the lines of a game follow the grid.
  bool game = false;
  // The puzzle (its givens), the grid as it stands and the candidates that
  // applied hints struck. A grid file, or a game without a puzzle, is its own
  // puzzle: givens and cells are then its cells, and nothing is struck.
  puzzle::Position position;
  // Everything a game file keeps (for a grid file: its cells, nothing else).
  game::GameState state;

  int Givens() const;   // filled cells of the puzzle
  int Entries() const;  // cells filled since, the person's or the hints'
  int Struck() const;   // candidates struck on the empty cells
};

// Reads a grid file; a Failure when it cannot be read. A regular file, or
// one whose name ends in ".sdkp", is read whole (game::LoadGameFile) and
// taken as a game when game lines follow its grid; what such a file holds
// that cannot be read (or, under a ".sdkp" name, a file whose lines after the
// grid are no game's) is said on standard error, one line each, and left
// out. Any other file (a pipe, a device) is read as ReadGrid reads it.
GridInput ReadInput(const std::string& file);

// The entries that are not the symbols of `solution` (one solution of the
// puzzle), by cell index.
std::vector<int> WrongEntries(const GridInput& input, const Cells& solution);

// Stores the result of a command under `path`: a game file (game::SaveGameFile)
// when the name ends in ".sdkp", else the grid file of `state.cells`; a
// Failure when that fails.
void StoreResult(const std::string& path, const game::GameState& state);

// ---- Words ----

// `text` with its first letter, an ASCII one, in capital.
std::string Capitalized(std::string text);

// The plural rule, the verdicts' words (words.h).
using words::Agreed;
using words::VerdictKey;
using words::VerdictSentence;
using words::VerdictWords;

// "1 234 567": thousands apart.
std::string Grouped(std::uint64_t value);

// "2,5": a number with a decimal comma.
std::string Decimal(double value, int decimals);
// "2,5 s": seconds with a decimal comma.
std::string Seconds(double seconds, int decimals);

// "2,5 s", "30 s": a time limit as the reports give it.
std::string TimeLimit(double seconds);

// The first lines of a report on a grid: "Grille : NAME" (shown escaped) and
// "Données : N cases remplies sur 1296.".
std::string GridHeading(const std::string& file, int givens);

// The line of a game after GridHeading: "Partie : 12 entrées (cases remplies
// depuis les données), 40 candidats barrés."; empty for a grid file.
std::string GameHeading(const GridInput& input);

// "Entrées fausses : aucune." or "Entrées fausses : 2 (L5C12, L7C1).", a line.
std::string WrongEntriesLine(const std::vector<int>& wrong);

// For a game: ,"game":{"entries":12,"struck":40,"wrong":[{"row","column"}…]}
// to close a JSON report (`wrong` null when unknown); empty for a grid file.
std::string JsonGame(const GridInput& input, const std::vector<int>* wrong);

// Each conflict as a line "  Le symbole …".
std::string ConflictLines(const std::vector<search::Conflict>& conflicts);

// "Conflits entre les données : aucun." or their number, then ConflictLines.
std::string ConflictReport(const std::vector<search::Conflict>& conflicts);

// What rate, explain and hint say of the verdict first: for givens in
// conflict, ConflictReport of `conflicts`; else "Verdict : une seule
// solution.\n" (VerdictWords).
std::string VerdictLines(search::Verdict verdict, const std::vector<search::Conflict>& conflicts);

// The exit status a verdict gives.
ExitStatus VerdictStatus(search::Verdict verdict);

// ---- Techniques and steps ----

// The techniques with their counts, one a line ("  Paire nue  3"), the
// counts aligned: every technique with `all`, else those counted.
std::string TechniqueLines(const puzzle::Counts& counts, bool all);

// "Paire nue, niveau difficile".
std::string TechniqueWithLevel(puzzle::Technique technique);

// The cells of a step, one a line, each with what it is to the step:
// "  L12C3   motif 4, K", "  L12C5   retire 4", "  L5C7    place 3".
std::string StepCellLines(const puzzle::Step& step);

// ---- JSON ----

// `text` as a JSON string: quotes, backslashes and control characters
// escaped; a byte that is not part of valid UTF-8 becomes U+FFFD, so that
// any file name gives valid JSON.
std::string JsonString(const std::string& text);

// The conflicts as a JSON array of {"unit","index","symbol","cells"}.
std::string JsonConflicts(const std::vector<search::Conflict>& conflicts);

// {"naked_single":132, ...}: every technique by its key, with its count.
std::string JsonTechniques(const puzzle::Counts& counts);

// A step as a JSON object: "technique" (its key), "label", "level",
// "sentence", "symbols" (as "4K"), "units" [{"kind","index"}], "cells"
// [{"row","column","role" (pattern, target or placement),"pattern","struck",
// "placed"}] and "chain" [{"row","column","symbol"}]; rows, columns and
// indices counted from 1.
std::string JsonStep(const puzzle::Step& step);

// ---- Long tasks ----

// The one line that shows a long task on standard error, when that is a
// terminal: "<what> (Ctrl-C pour arrêter)", shown once the task has lasted
// a second, rewritten at most every 100 ms, erased by Erase or at the end.
// The task's time is counted from the line's construction.
// "chaîne dynamique (profondeur 1), 120 candidats sur 900": what a forcing
// chain looks at, for a progress line.
std::string ChainProgress(puzzle::Technique technique, int depth, int done, int total);

class ProgressLine {
 public:
  ProgressLine();
  ~ProgressLine() { Erase(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Whether the line is ever shown: standard error is a terminal.
  bool Enabled() const { return enabled_; }
  // Seconds since the task began.
  double Elapsed() const;
  void Show(const std::string& what);
  void Erase();

 private:
  using Clock = std::chrono::steady_clock;
  bool enabled_;
  bool shown_ = false;
  Clock::time_point start_;
  Clock::time_point last_;
};

// Says on standard error that Ctrl-C ended `task` ("Recherche",
// "Évaluation") before anything was written, and gives the status for it.
ExitStatus ReportInterrupted(const std::string& task);

// From this call on, Ctrl-C (SIGINT) sets the returned flag, cleared here,
// instead of ending the process. The handler stays until the process ends:
// a Ctrl-C while a result is being written lets the writing finish.
const std::atomic<bool>& CatchInterrupt();

// The threads of the search of solve, check and rate: --threads N, else
// every core (search::PortfolioThreads); a Failure when N is not a whole
// number from 1 to 1024.
int SearchThreads(const Arguments& arguments);

// The limits of a search run from the command line: the time limit, Ctrl-C,
// which ends the search undecided, and the progress line, "Recherche en
// cours : 2,1 s, 12 345 conflits (Ctrl-C pour arrêter)".
class WatchedSearch {
 public:
  // `threads`: search::Limits::threads (0: one search on this thread).
  explicit WatchedSearch(double timeout, int threads = 0);
  WatchedSearch(const WatchedSearch&) = delete;
  WatchedSearch& operator=(const WatchedSearch&) = delete;
  const search::Limits& Limits() const { return limits_; }
  // The search has returned: the progress line goes.
  void Finished() { progress_.Erase(); }
  // Whether Ctrl-C was pressed since the search began.
  bool Interrupted() const { return interrupted_->load(); }

 private:
  ProgressLine progress_;
  const std::atomic<bool>* interrupted_;
  search::Limits limits_;
};

}  // namespace mosalix::cli
