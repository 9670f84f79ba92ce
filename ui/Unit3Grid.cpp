// The "Grille" menu: a new puzzle by level, the verdict, the explained hint,
// the whole solution, the history; the keyboard moves between cells; the
// marks drawn over the cells (givens, hints, verdicts, a highlighted symbol).
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QUndoStack>
#include <algorithm>
#include <atomic>

#include "HintPanel.h"
#include "System.h"
#include "Unit3.h"
#include "WindowView.h"
#include "free_tables.h"
#include "generator.h"
#include "rating.h"
#include "reports.h"
#include "search.h"
#include "symbols.h"

using mosalix::history::CellState;
using mosalix::history::Change;
using mosalix::history::GridState;
using mosalix::history::GridStep;
namespace puzzle = mosalix::puzzle;
namespace search = mosalix::search;
using mosalix::CellIndexOf;

namespace {

// How much more time "Prolonger" gives a search.
constexpr double kExtendSeconds = 60;

// Gives 0 for a null object. Callers read 0 as "not a cell", since cell numbers run from 1 to
// kCellCount.
int NumberOf(const QObject* object) {
  return object ? mosalix::CellNumberFromName(object->objectName().toStdString()) : 0;
}

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

QString LevelWord(puzzle::Level level) { return QString::fromUtf8(puzzle::LevelName(level)); }

// The cell numbers of the cells `report` names as wrong.
std::vector<int> WrongNumbers(const mosalix::game::Report& report) {
  std::vector<int> numbers;
  for (const int cell : report.wrong) numbers.push_back(mosalix::CellNumberOf(cell));
  return numbers;
}

// While a symbol is highlighted: a left click anywhere in the window's
// client area but on a cell the highlight marks takes it away.
class ClickWatch : public QObject {
 public:
  // The form is passed to QObject as parent, so the watch dies with the form even if the highlight
  // is still on.
  ClickWatch(TForm3* form, std::function<bool(int n)> marked) : QObject(form), form_(form), marked_(std::move(marked)) {}

 protected:
  // Installed on the application, the filter sees the events of every object in it. It returns
  // false on every path, so a click that ends the highlight still reaches the widget it was meant
  // for.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
      return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Clicks on objects that are not widgets, or on widgets outside Client, such as a menu or a
    // dialog, leave the highlight alone.
    if (!widget || (widget != form_->Client && !form_->Client->isAncestorOf(widget))) return false;
    const int n = NumberOf(widget);
    // Highlight(-1) retires this very object while its method is still running. Nothing after the
    // call may use form_ or marked_.
    if (n == 0 || !marked_(n)) form_->Highlight(-1);
    return false;
  }

 private:
  TForm3* form_;
  std::function<bool(int n)> marked_;
};

}  // namespace

// ---- The grid as the engine sees it ----

bool TForm3::CellIsGiven(int n) const { return game_->IsGiven(CellIndexOf(n)); }

puzzle::Cells TForm3::CellTextsNow() const { return game_->CellsNow(); }

puzzle::Cells TForm3::Givens() const { return game_->Givens(); }

void TForm3::SetPuzzle(const puzzle::Cells& givens, bool protect) { game_->SetPuzzle(givens, protect); }

// ---- History ----

GridState TForm3::Capture() const {
  // Widgets are numbered from 1, while the state and the engine use CellIndexOf(n), so every
  // access to state.cells goes through that conversion. The snapshot takes in text, both colours,
  // the puzzle, its protection, the struck candidates and the notes; anything left out here cannot
  // be undone.
  GridState state;
  for (int n = 1; n <= mosalix::kCellCount; ++n) {
    const qtlayer::CellEdit* cell = cells_[n];
    state.cells[CellIndexOf(n)] = {ReadCellText(n), cell->Background().rgba(), cell->SymbolColour().rgba()};
  }
  state.puzzle = game_->Puzzle();
  state.protect = game_->GivensProtected();
  state.struck = game_->Struck();
  state.notes = game_->AllNotes();
  return state;
}

void TForm3::Push(const QString& text, const GridState& before, const GridState& after) {
  // Only the differences are stored. When nothing changed no step is made, so a command without
  // effect adds no entry to the history and does not discard the steps that could be redone.
  Change change = mosalix::history::Diff(before, after);
  if (change.Empty()) return;
  // The stack takes ownership of the step. The step itself only holds the change and calls back
  // ApplyChange, with forward true for redo and false for undo.
  History1->push(new GridStep(text, std::move(change),
                              [this](const Change& made, bool forward) { ApplyChange(made, forward); }));
}

// Runs a command as one undoable step: a snapshot before, the command, a snapshot after, and the
// difference pushed under `text`. While it runs, recordDepth_ keeps CellTextChanged from pushing a
// step for each cell written.
void TForm3::Record(const QString& text, const std::function<void()>& change) {
  // A command run by another (init by "Ouvrir") is part of the other's step.
  if (recordDepth_ > 0) return change();
  // Must be taken before the command touches anything, as it is both the end of the run's pending
  // step and the start of the command's own.
  const GridState before = Capture();
  // During a solution run, what the run did so far is a step of its own,
  // so that the steps stay in the order things happened.
  if (running_) Push(QStringLiteral("Solution"), runStart_, before);
  ++recordDepth_;
  // The closing work sits in a destructor so that it also happens if the command throws; otherwise
  // recordDepth_ would stay raised and no later edit would be recorded.
  struct Done {
    TForm3* form;
    const QString& text;
    const GridState& before;
    ~Done() {
      --form->recordDepth_;
      const GridState after = form->Capture();
      form->Push(text, before, after);
      // The next stretch of the run starts from here, so the command's changes are not counted a
      // second time in the following "Solution" step.
      if (form->running_) form->runStart_ = after;
      form->RefreshMarks();
    }
  } done{this, text, before};
  change();
}

// Replays one recorded change in either direction. restoring_ is raised around the writes so that
// a text change reported to CellTextChanged neither records a new step nor drops the struck
// candidates that are themselves being restored.
void TForm3::ApplyChange(const Change& change, bool forward) {
  restoring_ = true;
  for (const mosalix::history::CellChange& c : change.cells) {
    const CellState& state = forward ? c.after : c.before;
    WriteCellText(c.n, state.text);
    cells_[c.n]->SetBackground(QColor::fromRgba(state.background));
    cells_[c.n]->SetSymbolColour(QColor::fromRgba(state.symbol));
  }
  for (const mosalix::history::NoteChange& c : change.notes) game_->SetNotes(c.cell, forward ? c.after : c.before);
  // SetPuzzle takes the givens and the protection together, but a change may hold only one of
  // them. The missing one is read from the game, so undoing a change of protection alone leaves
  // the givens as they are.
  if (change.puzzle || change.protect) {
    const puzzle::Cells& givens =
        change.puzzle ? (forward ? change.puzzle->second : change.puzzle->first) : game_->Puzzle();
    const bool protect = change.protect ? (forward ? change.protect->second : change.protect->first)
                                        : game_->GivensProtected();
    SetPuzzle(givens, protect);
  }
  if (change.struck) game_->SetStruck(forward ? change.struck->second : change.struck->first);
  restoring_ = false;
  // Needed even when no cell text was written, for instance when a step only holds notes:
  // RefreshMarks compares versions to know that a displayed hint is out of date.
  game_->Touch();
  ScheduleRefresh();
}

// Called once the text has already changed, with the earlier text in `before`. Three cases follow:
// a replay from the history records nothing, a write by the program or inside Record leaves the
// recording to others, and a user's own edit becomes a step with all its side effects.
void TForm3::CellTextChanged(qtlayer::CellEdit* cell, const QString& before, bool edited) {
  game_->Touch();
  ScheduleRefresh();
  if (restoring_) return;
  // A cell emptied or changed makes the candidates struck by hints unsound.
  const bool dropStruck = !before.isEmpty() && game_->AnyStruck();
  // Inside Record no step is needed for the drop, because the snapshot taken at the end already
  // shows it.
  if (!edited || recordDepth_ > 0) {
    if (dropStruck) game_->DropStruck();
    return;
  }
  // The user's edit, already made: one step.
  const int n = NumberOf(cell);
  CellState now{ReadCellText(n), cell->Background().rgba(), cell->SymbolColour().rgba()};
  // The colours are copied from the present state, so the step differs in text alone and undoing
  // it leaves the colours untouched.
  CellState was = now;
  was.text = before.isEmpty() ? '\0' : before.front().toLatin1();
  Change change;
  change.cells.push_back({n, was, now});
  if (dropStruck) {
    // The old candidates must be copied into the pair before DropStruck clears them, otherwise
    // undo would have nothing to bring back.
    change.struck = std::make_unique<std::pair<puzzle::Struck, puzzle::Struck>>(game_->Struck(), puzzle::Struck{});
    game_->DropStruck();
  }
  // A placed symbol leaves the cell's notes and those of its peers: the
  // notes of the cell and its peers before and after, in the same step.
  if (now.text != '\0') {
    const int cell0 = CellIndexOf(n);
    // Slot 0 is the cell itself and slot i + 1 its peer i. The copies are taken before Placed,
    // which may remove the symbol from any of these notes.
    std::array<mosalix::Mask, mosalix::kPeerCount + 1> notesBefore;
    notesBefore[0] = game_->Notes(cell0);
    const auto& peers = mosalix::CellPeers(cell0);
    for (int i = 0; i < mosalix::kPeerCount; ++i) notesBefore[i + 1] = game_->Notes(peers[i]);
    if (game_->Placed(cell0, now.text)) {
      for (int i = 0; i <= mosalix::kPeerCount; ++i) {
        const int c = i == 0 ? cell0 : peers[i - 1];
        // Only notes that really changed enter the step. In this loop i = 0 stands for the cell
        // and i = 3, for example, for peers[2].
        if (notesBefore[i] != game_->Notes(c)) change.notes.push_back({c, notesBefore[i], game_->Notes(c)});
      }
    }
  }
  if (running_) {
    // What the run did before the edit is a step of its own.
    GridState beforeEdit = Capture();
    beforeEdit.cells[CellIndexOf(n)] = was;
    if (change.struck) beforeEdit.struck = change.struck->first;
    for (const mosalix::history::NoteChange& c : change.notes) beforeEdit.notes[c.cell] = c.before;
    Push(QStringLiteral("Solution"), runStart_, beforeEdit);
  }
  History1->push(new GridStep(now.text != '\0' ? QStringLiteral("Saisie") : QStringLiteral("Effacement"),
                              std::move(change),
                              [this](const Change& made, bool forward) { ApplyChange(made, forward); }));
  // Taken after the push, so that the run's next step begins with the edit already included.
  if (running_) runStart_ = Capture();
}

// Catches undo and redo typed in a cell. Returns true when the key was used, even if the command
// was disabled and only a beep was heard.
bool TForm3::HistoryKey(qtlayer::CellEdit* cell, QChar key) {
  const QKeyEvent* event = cell->TypingKey();
  // Ctrl with a letter arrives as the letter's code minus 64: Z is 90, giving 26 or 0x1A, and Y is
  // 89, giving 25 or 0x19. The real key is still checked below, as the character does not tell
  // whether Shift was held.
  if (!event || (key != QChar(0x1A) && key != QChar(0x19))) return false;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  if (event->key() == Qt::Key_Z) {
    TriggerOrBeep(shift ? Retablir1 : Annuler1);
    return true;
  }
  if (event->key() == Qt::Key_Y && !shift) {
    TriggerOrBeep(Retablir1);
    return true;
  }
  return false;
}

void TForm3::TriggerOrBeep(QAction* item) {
  // Triggering a disabled QAction does nothing, so the beep is the only sign the user gets.
  if (item->isEnabled()) {
    item->trigger();
  } else {
    qtlayer::Beep();
  }
}

void TForm3::Annuler1Click(QObject*) {
  // During a run the changes since runStart_ are not yet on the stack. Undoing then would replay
  // an older step over a grid it does not match.
  if (running_ || !History1->canUndo()) return qtlayer::Beep();
  History1->undo();
}

void TForm3::Retablir1Click(QObject*) {
  if (running_ || !History1->canRedo()) return qtlayer::Beep();
  History1->redo();
}

void TForm3::UpdateCommands() {
  const bool idle = !running_;
  for (QAction* item : {Nouvelle1, Verifier1, Indice1, Resoudre1}) item->setEnabled(idle);
  // Two things must hold: the display on screen carries a step, and the game still has that step
  // to apply. A plain message or an outdated hint leaves the command disabled.
  Appliquer1->setEnabled(idle && display_ && display_->step && game_->ShownStep());
  Annuler1->setEnabled(idle && History1->canUndo());
  Retablir1->setEnabled(idle && History1->canRedo());
}

// ---- Keyboard moves ----

void TForm3::CellLeave(qtlayer::CellEdit* cell, int key) {
  const int n = NumberOf(cell);
  if (n == 0) return;
  int row = mosalix::RowOf(n), column = mosalix::ColumnOf(n);
  // Moves stop at the edges and do not wrap: Up from row 0 gives max(-1, 0) = 0, which is the same
  // cell, and the test below then leaves the focus where it is.
  switch (key) {
    case Qt::Key_Up: row = std::max(row - 1, 0); break;
    case Qt::Key_Down: row = std::min(row + 1, mosalix::kSide - 1); break;
    case Qt::Key_Left: column = std::max(column - 1, 0); break;
    case Qt::Key_Right: column = std::min(column + 1, mosalix::kSide - 1); break;
    case Qt::Key_Home: column = 0; break;
    case Qt::Key_End: column = mosalix::kSide - 1; break;
    default: return;
  }
  qtlayer::CellEdit* target = cells_[mosalix::CellNumber(row, column)];
  if (target == cell) return;
  // Entered other than by a click: its symbol selected, as with Tab.
  target->setFocus(Qt::OtherFocusReason);
  target->SetArrowsLeave(true);
}

// ---- Marks ----

void TForm3::ScheduleRefresh() {
  // Groups refreshes: however many cells change before control returns to the event loop, one
  // queued call is posted, not one for each cell.
  if (refreshPending_) return;
  refreshPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // A direct call to RefreshMarks may have come first and cleared the flag; the queued call
        // then has nothing left to do.
        if (refreshPending_) RefreshMarks();
      },
      Qt::QueuedConnection);
}

// A filled cell is marked when it holds the highlighted symbol. An empty one is marked when the
// symbol could still go there: absent from its row, column and box, and not struck. Requires
// highlight_ >= 0, as it is used as a shift count; both callers ensure it.
bool TForm3::HighlightMarks(int n, std::uint64_t rows, std::uint64_t columns, std::uint64_t boxes) const {
  const char text = ReadCellText(n);
  const char symbol = mosalix::IndexSymbolChar(highlight_);
  if (text != '\0') return text == symbol;
  const int row = mosalix::RowOf(n), column = mosalix::ColumnOf(n);
  // Each mask has one bit per unit that already holds the symbol. With rows = 5 (binary 101), rows
  // 0 and 2 hold it, so an empty cell in row 2 gives (5 >> 2) & 1 = 1 and is not marked.
  return !((rows >> row) & 1) && !((columns >> column) & 1) && !((boxes >> mosalix::BoxOf(row, column)) & 1) &&
         !((game_->Struck()[CellIndexOf(n)] >> highlight_) & 1);
}

// Scans the grid once and notes which units hold the highlighted symbol, so that HighlightMarks
// can answer for a cell without visiting its peers. With no highlight, the three masks are zero.
void TForm3::HighlightUnits(std::uint64_t& rows, std::uint64_t& columns, std::uint64_t& boxes) const {
  rows = columns = boxes = 0;
  if (highlight_ < 0) return;
  const char symbol = mosalix::IndexSymbolChar(highlight_);
  for (int n = 1; n <= mosalix::kCellCount; ++n) {
    if (ReadCellText(n) != symbol) continue;
    const int row = mosalix::RowOf(n), column = mosalix::ColumnOf(n);
    // The constant must be 64 bits wide: shifting a plain int would overflow for the higher row
    // numbers.
    rows |= std::uint64_t{1} << row;
    columns |= std::uint64_t{1} << column;
    boxes |= std::uint64_t{1} << mosalix::BoxOf(row, column);
  }
}

// Rebuilds the marks of all the cells from the display, the highlight and the puzzle. Nothing is
// kept from the marks set earlier, so a mark that no longer applies disappears by itself.
void TForm3::RefreshMarks() {
  refreshPending_ = false;
  // A display is valid only for the grid version it was made for. Any change that moves the
  // version on removes the hint, its frames and its panel together.
  if (display_ && display_->version != game_->Version()) display_.reset();
  if (!display_ && HintPanel1) HintPanel1->hide();
  // Indexed by cell number, so entry 0 is unused. A colour of 0 means no frame and an order of 0
  // no number.
  std::array<QRgb, mosalix::kCellCount + 1> frames{};
  std::array<int, mosalix::kCellCount + 1> orders{};
  if (display_) {
    // When a cell is listed twice the last colour wins. ShowHint relies on this to colour a cell
    // of the step again for its role in a chain.
    for (const auto& [n, colour] : display_->frames) frames[n] = colour;
    for (const auto& [n, place] : display_->orders) orders[n] = place;
  }
  std::uint64_t rows, columns, boxes;
  HighlightUnits(rows, columns, boxes);
  for (int n = 1; n <= mosalix::kCellCount; ++n) {
    qtlayer::CellMarks marks;
    const char text = ReadCellText(n);
    // Compares with the given itself, so a given that has been replaced by another symbol loses
    // its underline.
    marks.underline = game_->HasPuzzle() && text != '\0' && text == game_->Puzzle()[CellIndexOf(n)];
    if (highlight_ >= 0 && HighlightMarks(n, rows, columns, boxes)) {
      if (text != '\0') {
        marks.frame = kHighlightMark;
      } else {
        marks.dot = kHighlightMark;
      }
    }
    // Comes after the highlight on purpose: a hint's or verdict's frame replaces the highlight's
    // frame, while the dot in an empty cell stays.
    if (frames[n] != 0) marks.frame = frames[n];
    marks.order = orders[n];
    cells_[n]->SetMarks(marks);
  }
  // Has to follow the dropping of an outdated display above, since the state of Appliquer1 depends
  // on it.
  UpdateCommands();
  if (View1) View1->Refresh();
}

// Sets the highlighted symbol, counted from 0, or removes the highlight when negative. The
// application-wide click filter is installed only while a symbol is highlighted.
void TForm3::Highlight(int symbol) {
  highlight_ = symbol;
  // Going from one symbol to another keeps the same watch, because its callback reads highlight_
  // and the grid afresh at each click.
  if (symbol >= 0 && !clickWatch_) {
    clickWatch_ = new ClickWatch(this, [this](int n) {
      std::uint64_t rows, columns, boxes;
      HighlightUnits(rows, columns, boxes);
      return HighlightMarks(n, rows, columns, boxes);
    });
    qApp->installEventFilter(clickWatch_);
  } else if (symbol < 0 && clickWatch_) {
    qApp->removeEventFilter(clickWatch_);
    // This can be reached from the watch's own eventFilter, so it must not be deleted on the spot;
    // deleteLater waits for the event loop.
    clickWatch_->deleteLater();
    clickWatch_ = nullptr;
  }
  RefreshMarks();
}

void TForm3::ClearHighlights() {
  // Dropped first, so that the refresh done by Highlight also hides the panel and clears the
  // frames.
  display_.reset();
  Highlight(-1);
}

void TForm3::Show(Display display, const std::vector<int>& around) {
  // Stamped here, just before display, and not by the callers. A caller that changes the grid must
  // do so before calling Show, or the next refresh would discard the display.
  display.version = game_->Version();
  // The game is told in both cases: a message without a step must also forget the previous one, or
  // Appliquer1Click could act on a step no longer displayed.
  if (display.step) {
    game_->ShowStep(*display.step);
  } else {
    game_->ForgetStep();
  }
  display_ = std::move(display);
  if (!HintPanel1) HintPanel1 = new HintPanel(Client);
  HintPanel1->ShowAbout(display_->text, around);
  RefreshMarks();
}

// Turns a hint into frames, numbers and text, then passes them to Show. Cells added through
// `frame` are also given to the panel as the ones it is about; those added directly to
// display.frames are only coloured.
void TForm3::ShowHint(const puzzle::Hint& hint) {
  Display display;
  display.text = Utf8(hint.sentence);
  std::vector<int> around;
  auto frame = [&](int n, QRgb colour) {
    display.frames.emplace_back(n, colour);
    around.push_back(n);
  };
  if (hint.verdict == search::Verdict::Conflicts) {
    for (const search::Conflict& c : hint.conflicts) {
      frame(mosalix::CellNumberOf(c.first), kWrongFrame);
      frame(mosalix::CellNumberOf(c.second), kWrongFrame);
    }
  }
  switch (hint.kind) {
    case puzzle::HintKind::Step: {
      // Lets the light unit frames skip the cells of the step, which get their own colours below.
      std::vector<bool> shown(mosalix::kCellCount + 1, false);
      for (const puzzle::StepCell& c : hint.step.cells) shown[mosalix::CellNumberOf(c.cell)] = true;
      // The units the sentence names, lightly, under the cells of the step.
      for (int unit : hint.step.units) {
        for (const int cell : mosalix::UnitCells(unit)) {
          const int n = mosalix::CellNumberOf(cell);
          // A cell shared by two named units is added twice, which is harmless as the colour is
          // the same.
          if (!shown[n]) display.frames.emplace_back(n, kUnitFrame);
        }
      }
      for (const puzzle::StepCell& c : hint.step.cells) {
        switch (c.Role()) {
          case puzzle::CellRole::Placement: frame(mosalix::CellNumberOf(c.cell), kPlacementFrame); break;
          case puzzle::CellRole::Target: frame(mosalix::CellNumberOf(c.cell), kTargetFrame); break;
          case puzzle::CellRole::Pattern: frame(mosalix::CellNumberOf(c.cell), kPatternFrame); break;
        }
      }
      // A forcing chain: its cells numbered in the order of the reasoning
      // (the assumption first, then the facts, then the contradiction or the
      // result), the assumptions of a verity and the contradiction in colours
      // of their own.
      std::vector<int> order(mosalix::kCellCount + 1, 0);
      int next = 0;
      for (const puzzle::ChainNode& node : hint.step.chain) {
        if (node.role == puzzle::ChainRole::Link) continue;
        const int n = mosalix::CellNumberOf(node.cell);
        // A cell keeps the number of its first appearance. Nodes on cells 7, 12, 7 and 20 give 7
        // the number 1, 12 the number 2 and 20 the number 3. Links are skipped before this point
        // and use up no number.
        if (order[n] == 0) display.orders.emplace_back(n, order[n] = ++next);
        const puzzle::StepCell* c = hint.step.Find(node.cell);
        // A placement or target cell keeps its colour, as it shows what the step will do. Pattern
        // cells and cells outside the step may take the assumption or contradiction colour.
        const bool acted = c != nullptr && c->Role() != puzzle::CellRole::Pattern;
        if (node.role == puzzle::ChainRole::Assumption && !acted) display.frames.emplace_back(n, kAssumptionFrame);
        if (node.role == puzzle::ChainRole::Contradiction && !acted) display.frames.emplace_back(n, kWrongFrame);
      }
      // Storing the step is what makes the hint applicable; the other kinds leave it empty and so
      // only inform.
      display.step = hint.step;
      break;
    }
    case puzzle::HintKind::WrongSymbol:
      for (int cell : hint.wrongCells) frame(mosalix::CellNumberOf(cell), kWrongFrame);
      break;
    case puzzle::HintKind::Solved:
    case puzzle::HintKind::None: break;
  }
  Show(std::move(display), around);
}

// ---- The popup's "Surligner" ----

void TForm3::PreparePopup() {
  const int n = NumberOf(focusWidget());
  const char text = n == 0 ? '\0' : ReadCellText(n);
  if (text != '\0') {
    // SymbolIndex counts from 1, while highlight_ and the actions' data count from 0.
    const int symbol = mosalix::SymbolIndex(text) - 1;
    // An action with a submenu opens it instead of acting as a command, so the submenu left by an
    // earlier empty cell has to be detached.
    Surligner1->setMenu(nullptr);
    Surligner1->setData(symbol);
    Surligner1->setText((symbol == highlight_ ? QStringLiteral("Ne plus surligner « %1 »")
                                              : QStringLiteral("Surligner « %1 »"))
                            .arg(QChar::fromLatin1(text)));
    Surligner1->setEnabled(true);
    return;
  }
  // An empty cell: its candidates, as its tooltip lists them.
  const mosalix::Mask candidates = n == 0 ? 0 : game_->Candidates(CellIndexOf(n));
  for (QAction* item : Surligner2->actions()) item->setVisible(mosalix::HasBit(candidates, item->data().toInt()));
  // Marks the item as a mere submenu title; Surligner1Click ignores negative data.
  Surligner1->setData(-1);
  Surligner1->setText(QStringLiteral("Surligner"));
  Surligner1->setMenu(Surligner2);
  Surligner1->setEnabled(candidates != 0);
}

void TForm3::Surligner1Click(QObject* Sender) {
  const auto* item = qobject_cast<const QAction*>(Sender);
  if (!item || item->data().toInt() < 0) return;
  const int symbol = item->data().toInt();
  // Only the direct item works as a switch. Choosing the symbol already highlighted from the
  // submenu keeps it highlighted.
  Highlight(symbol == highlight_ && item == Surligner1 ? -1 : symbol);
}

// ---- The engine's commands ----

std::optional<TForm3::Known> TForm3::SolutionOf(const puzzle::Cells& givens) {
  if (std::optional<Known> known = game_->KnownFor(givens)) return known;
  WorkDialog1->Title = QStringLiteral("Recherche");
  WorkDialog1->Label = QStringLiteral("Recherche de la solution de la grille…");
  WorkDialog1->Status = nullptr;
  WorkDialog1->LimitSeconds = searchSeconds;
  WorkDialog1->ExtendSeconds = kExtendSeconds;
  search::Outcome outcome;
  const auto run = WorkDialog1->Run([&](const std::atomic<bool>& stop) {
    search::Limits limits;
    limits.stop = &stop;
    limits.threads = search::PortfolioThreads(0);  // every core, the same verdict
    outcome = search::CountSolutions(givens, limits);
  });
  if (run == qtlayer::WorkDialog::Outcome::Cancelled) return std::nullopt;
  Known found{outcome.verdict, outcome.solution};
  // An undecided verdict depends on the time allowed, so it is not remembered and the next request
  // searches again.
  if (outcome.verdict != search::Verdict::Undecided) game_->Remember(givens, found);
  return found;
}

void TForm3::Nouvelle1Click(QObject* Sender) {
  if (!NouvelleDialog1->Execute()) return;
  puzzle::GenerateOptions options;
  options.level = NouvelleDialog1->Level;
  options.minimal = NouvelleDialog1->Minimal;
  options.symmetry = NouvelleDialog1->Symmetry;
  // The seed is kept in the options even when drawn at random, as the message at the end quotes it
  // so that the puzzle can be made again.
  options.seed = NouvelleDialog1->Seed ? *NouvelleDialog1->Seed : QRandomGenerator::system()->generate64();
  // Atomic because the generator writes it while the dialog's status text reads it. It starts at
  // the full cell count, the generator's progress then replacing it.
  std::atomic<int> givensSoFar{mosalix::kCellCount};
  options.progress = [&givensSoFar](const puzzle::GenerateProgress& progress) { givensSoFar = progress.givens; };

  const QString level = LevelWord(options.level);
  WorkDialog1->Title = QStringLiteral("Nouvelle grille");
  WorkDialog1->Label = (options.minimal ? QStringLiteral("Fabrication d'une grille minimale de niveau %1…")
                                        : QStringLiteral("Fabrication d'une grille de niveau %1…"))
                           .arg(level);
  WorkDialog1->Status = [&givensSoFar] { return QStringLiteral("%1 données").arg(givensSoFar.load()); };
  WorkDialog1->LimitSeconds = 0;
  std::optional<puzzle::Puzzle> made;
  const auto run = WorkDialog1->Run([&](const std::atomic<bool>& stop) {
    options.stop = &stop;
    made = puzzle::Generate(options);
  });
  // Cancelled: the grid is as it was.
  if (run != qtlayer::WorkDialog::Outcome::Done || !made) return;

  // As "init" then "Ouvrir" on a file holding the puzzle.
  Record(QStringLiteral("Nouvelle grille"), [&] {
    init1Click(Sender);
    // Only the givens are written; the other cells stay as init1Click left them.
    for (int n = 1; n <= mosalix::kCellCount; ++n)
      if (made->givens[CellIndexOf(n)] != '\0') WriteCellText(n, made->givens[CellIndexOf(n)]);
    // Its givens protected.
    SetPuzzle(made->givens, true);
  });
  game_->SetOrigin(options.seed, puzzle::LevelName(options.level));
  // The generator already knows the solution, so a later hint or solve on these givens finds it
  // through SolutionOf without a search.
  game_->Remember(made->givens, Known{search::Verdict::One, made->solution});

  // The same puzzle from the command line, and the choices in words.
  QString flags, words;
  if (options.minimal) {
    flags += QStringLiteral(" --minimal");
    words += QStringLiteral(", minimale");
  }
  if (options.symmetry != puzzle::Symmetry::None) {
    flags += QStringLiteral(" --symmetry ") + QString::fromLatin1(puzzle::SymmetryName(options.symmetry));
    words += options.symmetry == puzzle::Symmetry::Rotation ? QStringLiteral(", symétrique par demi-tour")
                                                            : QStringLiteral(", symétrique en miroir");
  }
  // The flags come with their own leading space, so %3 follows the seed directly. A minimal puzzle
  // with seed 42 and no symmetry ends in "--seed 42 --minimal".
  const QString remake = QStringLiteral("sdk36 generate --level %1 --seed %2%3")
                             .arg(QString::fromUtf8(puzzle::LevelName(options.level)))
                             .arg(options.seed)
                             .arg(flags);
  const QString how = QStringLiteral("niveau %1%2, graine %3").arg(level, words).arg(options.seed);
  NouvelleDialog1->LastPuzzle = QStringLiteral("Grille actuelle : %1.").arg(how);
  Display display;
  display.text = QStringLiteral("Nouvelle grille de %1 données, %2. Pour la refaire : %3.")
                     .arg(made->rating.givens)
                     .arg(how, remake);
  // Shown after Record and SetOrigin, so that the display carries the version of the new grid.
  Show(std::move(display), {});
}

// Works in two stages: conflicts are looked for among all the symbols present, then the givens
// alone are rated. The user's entries therefore do not alter the verdict on the puzzle; they are
// only compared with its solution.
void TForm3::Verifier1Click(QObject*) {
  const puzzle::Cells cells = CellTextsNow();
  const puzzle::Cells givens = Givens();
  const puzzle::Position position{givens, cells, game_->Struck()};
  if (!search::FindConflicts(cells).empty()) {
    // The conflicts named and shown, as a hint shows them.
    puzzle::Hint hint = puzzle::NextHint(position);
    hint.sentence = "Aucune solution. " + hint.sentence;
    return ShowHint(hint);
  }
  WorkDialog1->Title = QStringLiteral("Vérifier");
  WorkDialog1->Label = QStringLiteral("Recherche des solutions de la grille…");
  WorkDialog1->Status = nullptr;
  WorkDialog1->LimitSeconds = searchSeconds;
  WorkDialog1->ExtendSeconds = kExtendSeconds;
  puzzle::Rating rating;
  const auto run = WorkDialog1->Run([&](const std::atomic<bool>& stop) {
    search::Limits limits;
    limits.stop = &stop;
    limits.threads = search::PortfolioThreads(0);
    rating = puzzle::Rate(givens, limits, true);
  });
  if (run == qtlayer::WorkDialog::Outcome::Cancelled) return;

  switch (rating.verdict) {
    case search::Verdict::One:
    case search::Verdict::Several:
    case search::Verdict::None:  // rating.solution: all '\0'
      game_->Remember(givens, Known{rating.verdict, rating.solution});
      break;
    case search::Verdict::Conflicts:  // among the givens: found above already
    case search::Verdict::Undecided: break;
  }
  // Entries can be called wrong only against a single solution. With several solutions, none or no
  // verdict, an empty list is passed and no cell is framed.
  const mosalix::game::Report report = mosalix::game::VerifyReport(
      rating, rating.verdict == search::Verdict::One ? game_->WrongCells(rating.solution) : std::vector<int>{},
      game_->EmptyCount(), WorkDialog1->Elapsed());
  Display display;
  display.text = Utf8(report.text);
  const std::vector<int> wrong = WrongNumbers(report);
  for (int n : wrong) display.frames.emplace_back(n, kWrongFrame);
  Show(std::move(display), wrong);
}

void TForm3::Indice1Click(QObject* Sender) {
  // A second request applies the step shown.
  if (display_ && display_->step && game_->ShownStep()) return Appliquer1Click(Sender);
  const puzzle::Position position = game_->PositionNow();
  // Conflicts are told without a search.
  if (!search::FindConflicts(position.cells).empty()) return ShowHint(puzzle::NextHint(position));
  // The search uses the givens only, so a wrong entry by the user does not make the puzzle look
  // unsolvable.
  const std::optional<Known> known = SolutionOf(position.givens);
  if (!known) return;
  if (known->verdict != search::Verdict::One) {
    Display display;
    display.text = Utf8(mosalix::game::NoHintWords(known->verdict, WorkDialog1->Elapsed()));
    return Show(std::move(display), {});
  }
  puzzle::HintOptions options;
  // Points into `known`, which must outlive both calls to NextHint below.
  options.solution = &known->solution;
  options.chains = false;  // at once; the chains, if need be, under the dialog below
  puzzle::Hint hint = puzzle::NextHint(position, options);
  // Where steps 1 to 4 are stuck, the forcing chains, beside the window.
  if (hint.kind == puzzle::HintKind::Step && hint.step.technique == puzzle::Technique::Search) {
    WorkDialog1->Title = QStringLiteral("Indice");
    WorkDialog1->Label = QStringLiteral("Recherche d'une chaîne…");
    WorkDialog1->Status = nullptr;
    WorkDialog1->LimitSeconds = 0;
    puzzle::Hint chained;
    const auto run = WorkDialog1->Run([&](const std::atomic<bool>& stop) {
      options.chains = true;
      options.limits.stop = &stop;
      chained = puzzle::NextHint(position, options);
    });
    if (run == qtlayer::WorkDialog::Outcome::Cancelled) return;
    // If the chain search brings no step, the first hint is kept, so the user still gets an
    // answer.
    if (chained.kind == puzzle::HintKind::Step) hint = std::move(chained);
  }
  ShowHint(hint);
}

void TForm3::Appliquer1Click(QObject*) {
  if (!display_ || !display_->step || !game_->ShownStep()) return qtlayer::Beep();
  // Through Record, everything the step changes is undone at once.
  Record(QStringLiteral("Indice"), [&] { game_->ApplyShownStep(); });
  RefreshMarks();
}

void TForm3::Resoudre1Click(QObject*) {
  const puzzle::Cells cells = CellTextsNow();
  const puzzle::Cells givens = Givens();
  if (!search::FindConflicts(cells).empty()) {
    puzzle::Hint hint = puzzle::NextHint(game_->PositionNow());
    hint.sentence = "Résolution impossible. " + hint.sentence;
    return ShowHint(hint);
  }
  const std::optional<Known> known = SolutionOf(givens);
  if (!known) return;
  Display display;
  if (known->verdict != search::Verdict::One) {
    display.text = Utf8(mosalix::game::NoSolveWords(known->verdict, WorkDialog1->Elapsed()));
    return Show(std::move(display), {});
  }
  // Listed before the filling, while the grid still holds just what the user had entered.
  const std::vector<int> different = game_->DifferentCells(known->solution);
  int filled = 0;
  Record(QStringLiteral("Résoudre"), [&] { filled = game_->FillFrom(known->solution); });
  const mosalix::game::Report report = mosalix::game::SolveReport(filled, different);
  display.text = Utf8(report.text);
  const std::vector<int> wrong = WrongNumbers(report);
  for (int n : wrong) display.frames.emplace_back(n, kWrongFrame);
  // Must come after Record: the filling changes the grid, and a display made earlier would be out
  // of date at once.
  Show(std::move(display), wrong);
}
