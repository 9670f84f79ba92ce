/*
 * Keeps cell texts and backgrounds in arrays indexed by cell number, and logs the calls that
 * change or drive the grid while recording is on. The event and pause hooks run after their call
 * is logged, so whatever they do, such as a Replace, follows it in the log. Reads leave no entry.
 */
#include "memory_grid.h"

#include <stdexcept>

#include "symbols.h"

namespace mosalix {

MemoryGrid::MemoryGrid() { background_.fill(kUnpainted); }

MemoryGrid MemoryGrid::FromText(std::string_view text) {
  MemoryGrid grid;
  int n = 0;
  for (char ch : text) {
    if (ch == '\r' || ch == '\n') continue;
    // An overlong text stops here with n at 1297, before text_ is overrun, and the count check
    // below then throws.
    if (++n > kCellCount) break;
    if (IsSymbol(ch)) {
      grid.text_[n] = ch;
    } else if (ch != ' ' && ch != '.') {
      throw std::invalid_argument("caractère hors d'une grille : " + std::string(1, ch));
    }
  }
  if (n != kCellCount) throw std::invalid_argument("une grille a " + std::to_string(kCellCount) + " cases, pas " + std::to_string(n));
  return grid;
}

std::string MemoryGrid::ToText() const {
  std::string out;
  // 36 rows of 37 characters, 1332 in all, so appending never reallocates.
  out.reserve(kSide * (kSide + 1));
  for (int n = 1; n <= kCellCount; ++n) {
    out.push_back(text_[n] ? text_[n] : ' ');
    if (n % kSide == 0) out.push_back('\n');
  }
  return out;
}

void MemoryGrid::WriteCellText(int n, char ch) {
  text_[n] = ch;
  if (recording) log.push_back({Action::Write, n, ch, 0, 0});
}

void MemoryGrid::PaintCell(int n, Rgb colour) {
  background_[n] = colour;
  if (recording) log.push_back({Action::Paint, n, 0, colour, 0});
}

void MemoryGrid::SetSolutionEnabled(bool enabled) {
  solutionEnabled = enabled;
  if (recording) log.push_back({enabled ? Action::Enable : Action::Disable, 0, 0, 0, 0});
}

void MemoryGrid::ProcessPendingEvents() {
  if (recording) log.push_back({Action::ProcessEvents, 0, 0, 0, 0});
  if (onProcessEvents) onProcessEvents();
}

void MemoryGrid::Pause(int ms) {
  ++pauses;
  if (recording) log.push_back({Action::Pause, 0, 0, 0, ms});
  if (onPause) onPause(ms);
}

// Switches, hooks, log and the source's own count are not copied; the count rises by one even when
// the contents are identical.
void MemoryGrid::Replace(const MemoryGrid& source) {
  text_ = source.text_;
  background_ = source.background_;
  ++replacements_;
  if (recording) log.push_back({Action::Replace, 0, 0, 0, 0});
}

int MemoryGrid::EmptyCells() const {
  int empty = 0;
  for (int n = 1; n <= kCellCount; ++n) empty += text_[n] == '\0';
  return empty;
}

}  // namespace mosalix
