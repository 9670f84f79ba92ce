#include "solver.h"

#include <array>
#include <string>

#include "free_tables.h"
#include "geometry.h"
#include "symbols.h"

namespace mosalix {

bool StopRequested = false;

namespace {

struct HiddenPass {
  UnitKind kind;
  Rgb noCandidate;
  Rgb placed;
};

constexpr HiddenPass kRowPass{UnitKind::Row, palette::kRowNoCandidate, palette::kRowPlaced};
constexpr HiddenPass kColumnPass{UnitKind::Column, palette::kColumnNoCandidate, palette::kColumnPlaced};
constexpr HiddenPass kBoxPass{UnitKind::Box, palette::kBoxNoCandidate, palette::kBoxPlaced};

class Run {
 public:
  explicit Run(GridAccess& grid) : grid_(grid), replacements_(grid.Replacements()) {}

  // The cycles; returns when a cycle placed nothing, a visit met a stop, or
  // the grid was replaced while events were handled.
  void Cycles() {
    do {
      stable_ = true;
      if (!MainPass()) return;
      if (grid_.ReadSwitch(Switch::T2) && !Pass(kRowPass)) return;
      if (grid_.ReadSwitch(Switch::T3) && !Pass(kColumnPass)) return;
      if (grid_.ReadSwitch(Switch::T4) && !Pass(kBoxPass)) return;
    } while (!stable_);
  }

 private:
  enum class Visit { Stop, Filled, Empty };

  // A grid replaced by a handler that ran during events ("init", a file
  // opened) is not the one the tables and the decisions were made on.
  bool GridReplaced() const { return grid_.Replacements() != replacements_; }

  Visit VisitCell(int n) {
    grid_.ProcessPendingEvents();
    if (StopRequested || GridReplaced()) return Visit::Stop;
    return grid_.ReadCellText(n) == '\0' ? Visit::Empty : Visit::Filled;
  }

  // Returns false when the grid was replaced during the placement's events:
  // the run ends there, without the pause and without the placements its
  // pass still had in hand.
  bool Place(int n, char symbol, Rgb colour) {
    grid_.WriteCellText(n, symbol);
    grid_.PaintCell(n, colour);
    stable_ = false;
    BlankPlaced(RowOf(n), ColumnOf(n), symbol);
    grid_.ProcessPendingEvents();
    if (GridReplaced()) return false;
    grid_.Pause(kPlacementPauseMs);
    return true;
  }

  bool MainPass() {
    for (int n = 1; n <= kCellCount; ++n) {
      const Visit visit = VisitCell(n);
      if (visit == Visit::Stop) return false;
      if (visit == Visit::Filled) continue;
      const std::string cand = CellCandidates(n);
      if (cand.empty()) grid_.PaintCell(n, palette::kMainNoCandidate);
      if (grid_.ReadSwitch(Switch::T0)) {
        switch (cand.size()) {
          case 1: grid_.PaintCell(n, palette::kOneCandidate); break;
          case 2: grid_.PaintCell(n, palette::kTwoCandidates); break;
          case 3: grid_.PaintCell(n, palette::kThreeCandidates); break;
          default: break;
        }
      }
      if (cand.size() == 1 && grid_.ReadSwitch(Switch::T1) && !Place(n, cand[0], palette::kMainPlaced)) return false;
    }
    return true;
  }

  // A unit is scanned by position (units.h).
  bool Pass(const HiddenPass& pass) {
    for (int index = 0; index < kSide; ++index) {
      const int unit = UnitOf(pass.kind, index);
      std::array<int, kSymbolCount> symbolCount{};  // empty cells of the unit that can take symbol s
      std::array<int, kSymbolCount> symbolPos{};    // position of the last such cell
      for (int i = 0; i < kSide; ++i) {
        const int n = CellNumberOf(UnitCell(unit, i));
        const Visit visit = VisitCell(n);
        if (visit == Visit::Stop) return false;
        if (visit == Visit::Filled) continue;
        const std::string cand = CellCandidates(n);
        if (cand.empty()) grid_.PaintCell(n, pass.noCandidate);
        for (char x : cand) {
          const int s = SymbolIndex(x) - 1;
          ++symbolCount[s];
          symbolPos[s] = i;
        }
      }
      for (int s = 0; s < kSymbolCount; ++s) {
        if (symbolCount[s] == 1 && !Place(CellNumberOf(UnitCell(unit, symbolPos[s])), IndexSymbolChar(s), pass.placed))
          return false;
      }
    }
    return true;
  }

  GridAccess& grid_;
  const long replacements_;  // the grid's replacement count when the run began
  bool stable_ = true;       // no placement yet in the current cycle
};

}  // namespace

void SolutionRun(GridAccess& grid) {
  grid.SetSolutionEnabled(false);
  try {
    StopRequested = false;
    BuildFreeTables(grid);
    Run(grid).Cycles();
  } catch (...) {
    grid.SetSolutionEnabled(true);
    throw;
  }
  grid.SetSolutionEnabled(true);
}

}  // namespace mosalix
