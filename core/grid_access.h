// What the grid model, the solver and the grid files need of the cells.
//
// The window implements it on its 1296 edit cells; MemoryGrid implements it
// on plain arrays for tests and for running without a window.
#pragma once

#include <cstdint>

namespace mosalix {

// A fixed colour as 0xRRGGBB.
using Rgb = std::uint32_t;

// The five pass switches, the check marks of the "Test" menu's items T0..T4.
enum class Switch { T0 = 0, T1 = 1, T2 = 2, T3 = 3, T4 = 4 };

// Reading and writing the cells' texts. A cell text is empty or one character;
// here it travels as that character, '\0' standing for the empty text.
class CellTexts {
 public:
  virtual ~CellTexts() = default;
  // Cell n (1..1296): '\0' when empty, else its one character.
  virtual char ReadCellText(int n) const = 0;
  // Sets cell n's text to `ch`, or empties it when ch is '\0'.
  virtual void WriteCellText(int n, char ch) = 0;
};

// Everything a solution run does to the window goes through here, so a run can
// be replayed and observed step by step.
class GridAccess : public CellTexts {
 public:
  // Sets cell n's background colour; the solver paints palette colours only.
  virtual void PaintCell(int n, Rgb colour) = 0;
  // The switch's check mark at this moment.
  virtual bool ReadSwitch(Switch s) const = 0;
  virtual void SetSolutionEnabled(bool enabled) = 0;
  // Handles every waiting window event to completion, then returns.
  virtual void ProcessPendingEvents() = 0;
  // Blocks the thread for `ms` milliseconds; no event is handled meanwhile.
  virtual void Pause(int ms) = 0;
  // How many times the whole grid has been replaced (cleared by "init", or
  // cleared and filled from a file), counted from the grid's creation. Only
  // handlers run by ProcessPendingEvents replace it while a run is going on;
  // the run compares the count after each such call and ends once it has
  // changed, so that nothing it decided on the old grid lands in the new one.
  virtual long Replacements() const = 0;
};

}  // namespace mosalix
