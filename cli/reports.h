// What the commands that search share: the French words of their reports
// (cells, conflicts, counts, seconds), their JSON, the progress line of a
// long search, and Ctrl-C.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "search.h"

namespace mosalix::cli {

// The value of --timeout: a plain positive decimal number of seconds (no
// "inf", "nan" or hexadecimal); a French Failure otherwise.
double ReadTimeout(const std::string& text);

// "ligne R, colonne C" of cell n (0..1295), both counted from 1.
std::string CellName(int n);

// "Le symbole « S » figure deux fois dans la ligne 3 : ligne 3, colonne 1 et …".
std::string ConflictSentence(const search::Conflict& conflict);

// "1 234 567": thousands apart.
std::string Grouped(std::uint64_t value);

// "2,5 s": seconds with a decimal comma.
std::string Seconds(double seconds, int decimals);

// `text` as a JSON string: quotes, backslashes and control characters
// escaped; a byte that is not part of valid UTF-8 becomes U+FFFD, so that
// any file name gives valid JSON.
std::string JsonString(const std::string& text);

// The conflicts as a JSON array of {"unit","index","symbol","cells"}.
std::string JsonConflicts(const std::vector<search::Conflict>& conflicts);

// The one-line display of a long search on standard error, when that is a
// terminal: shown after the first second, rewritten at each report (about
// every 100 ms), erased by Erase or at the end.
class SearchProgressLine {
 public:
  SearchProgressLine();
  ~SearchProgressLine() { Erase(); }
  SearchProgressLine(const SearchProgressLine&) = delete;
  SearchProgressLine& operator=(const SearchProgressLine&) = delete;

  void Show(const search::Stats& stats);
  void Erase();

 private:
  bool enabled_;
  bool shown_ = false;
};

// From this call on, Ctrl-C (SIGINT) sets the returned flag, cleared here,
// instead of ending the process. The handler stays until the process ends:
// a Ctrl-C while a result is being written lets the writing finish.
const std::atomic<bool>& CatchInterrupt();

}  // namespace mosalix::cli
