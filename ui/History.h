// The grid's history: every change of the cells is one step of Qt's undo
// stack, kept as the difference between the game before and after it
// (game/history.h).
#pragma once

#include <QString>
#include <QUndoCommand>
#include <functional>
#include <utility>

#include "history.h"

namespace mosalix::history {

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
