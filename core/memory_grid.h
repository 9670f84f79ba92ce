// A 36 x 36 grid held in memory behind the grid-access interface: the solver
// and the grid files run on it without a window, and tests watch through it
// every step a run takes.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry.h"
#include "grid_access.h"

namespace mosalix {

// Background of a cell nothing has painted yet.
inline constexpr Rgb kUnpainted = 0xFFFFFFFFu;

class MemoryGrid : public GridAccess {
 public:
  // One call through the interface, as recorded while `recording` is on.
  struct Action {
    enum Kind { Write, Paint, ProcessEvents, Pause, Enable, Disable, Replace } kind;
    int cell = 0;       // Write, Paint
    char symbol = 0;    // Write ('\0' = emptied)
    Rgb colour = 0;     // Paint
    int ms = 0;         // Pause
    bool operator==(const Action& o) const {
      return kind == o.kind && cell == o.cell && symbol == o.symbol && colour == o.colour && ms == o.ms;
    }
  };

  MemoryGrid();
  // 1296 cells from text read row by row, line ends skipped: a symbol is a
  // cell, a space or '.' an empty cell. Throws std::invalid_argument when the
  // text does not hold exactly 1296 such characters.
  static MemoryGrid FromText(std::string_view text);
  // The 36 rows, each 36 characters (space = empty) and a '\n'.
  std::string ToText() const;

  char ReadCellText(int n) const override { return text_[n]; }
  void WriteCellText(int n, char ch) override;
  void PaintCell(int n, Rgb colour) override;
  bool ReadSwitch(Switch s) const override { return switches[static_cast<int>(s)]; }
  void SetSolutionEnabled(bool enabled) override;
  void ProcessPendingEvents() override;
  void Pause(int ms) override;
  long Replacements() const override { return replacements_; }

  // Replaces the whole grid with `source`'s texts and backgrounds, as "init"
  // or opening a file replaces the window's, and counts the replacement.
  void Replace(const MemoryGrid& source);

  Rgb Background(int n) const { return background_[n]; }
  int EmptyCells() const;

  // Check marks of T0..T4; as at start-up: T0 off, T1..T4 on.
  std::array<bool, 5> switches{false, true, true, true, true};
  bool solutionEnabled = true;
  // Runs as the window's pending events, at every call of ProcessPendingEvents.
  std::function<void()> onProcessEvents;
  // Runs at every call of Pause, after it is recorded; nothing sleeps otherwise.
  std::function<void(int)> onPause;
  bool recording = false;
  std::vector<Action> log;  // filled while recording
  int pauses = 0;           // Pause calls, recorded or not

 private:
  std::array<char, kCellCount + 1> text_{};        // [n] = cell n's text; [0] unused
  std::array<Rgb, kCellCount + 1> background_{};   // [n] = cell n's background
  long replacements_ = 0;                           // Replace calls
};

}  // namespace mosalix
