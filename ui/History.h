// The grid's history: every change of the cells is one step of Qt's undo
// stack, kept as the difference between the grid before and after it.
#pragma once

#include <QColor>
#include <QString>
#include <QUndoCommand>
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "geometry.h"
#include "hint.h"

namespace mosalix::history {

// What a step gives back of one cell: its text ('\0' when empty), its
// background and its symbol colour.
struct CellState {
  char text = '\0';
  QRgb background = 0;
  QRgb symbol = 0;
  bool operator==(const CellState& o) const {
    return text == o.text && background == o.background && symbol == o.symbol;
  }
  bool operator!=(const CellState& o) const { return !(*this == o); }
};

// Everything a step can change: the cells; the puzzle they were made or
// opened with (all '\0' when there is none); the candidates struck by the
// hints applied since a cell was last emptied or changed.
struct GridState {
  std::array<CellState, kCellCount> cells{};  // [n - 1]
  puzzle::Cells puzzle{};
  puzzle::Struck struck{};
};

struct CellChange {
  int n = 0;  // 1..1296
  CellState before, after;
};

// The difference between two states: the cells that differ, and the puzzle
// and the struck candidates when they do (kept apart, so that the step of a
// typed symbol stays small).
struct Change {
  std::vector<CellChange> cells;
  std::unique_ptr<std::pair<puzzle::Cells, puzzle::Cells>> puzzle;  // before, after
  std::unique_ptr<std::pair<puzzle::Struck, puzzle::Struck>> struck;
  bool Empty() const { return cells.empty() && !puzzle && !struck; }
};
Change Diff(const GridState& before, const GridState& after);

// One step of the history: a change already made when it is pushed. `apply`
// makes the change (forward) or takes it back; the stack calls it on undo
// and redo.
class GridStep : public QUndoCommand {
 public:
  using Apply = std::function<void(const Change& change, bool forward)>;
  GridStep(const QString& text, Change change, Apply apply)
      : QUndoCommand(text), change_(std::move(change)), apply_(std::move(apply)) {}
  void undo() override { apply_(change_, false); }
  void redo() override;
  const Change& change() const { return change_; }

 private:
  Change change_;
  Apply apply_;
  bool made_ = true;  // the first redo, from push, finds the change made
};

}  // namespace mosalix::history
