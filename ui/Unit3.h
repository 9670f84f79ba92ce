// The main window: 1296 one-character cells over the background picture, the
// "Solution" button, the menus and the cells' context menu. The cells are the
// one store of the puzzle; the window gives the solver and the grid files
// their access to them.
#pragma once

#include <QMainWindow>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "CellEdit.h"
#include "ClientArea.h"
#include "Dialogs.h"
#include "History.h"
#include "NewPuzzleDialog.h"
#include "game.h"
#include "WorkDialog.h"
#include "PrintDialog.h"
#include "WindowPrompter.h"
#include "geometry.h"
#include "grid_access.h"
#include "hint.h"

class HintPanel;
class WindowView;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QShortcut;
class QThreadPool;
class QTimer;
class QUndoStack;

class TForm3 : public QMainWindow, public mosalix::GridAccess {
 public:
  explicit TForm3(QWidget* parent = nullptr);
  ~TForm3() override;

  QPushButton* Button1 = nullptr;
  QMenuBar* MainMenu1 = nullptr;
  QMenu* fichier1 = nullptr;
  QAction* Ouvrir1 = nullptr;
  QAction* Enregistrer1 = nullptr;
  QAction* init1 = nullptr;
  qtlayer::FileDialog* OpenDialog1 = nullptr;
  qtlayer::FileDialog* SaveDialog1 = nullptr;
  qtlayer::ColorDialog* ColorDialog1 = nullptr;
  QMenu* N1 = nullptr;
  QAction* Aide1 = nullptr;
  QAction* Credit1 = nullptr;
  QMenu* Test = nullptr;
  QAction* test0 = nullptr;
  QAction* test1 = nullptr;
  QAction* test2 = nullptr;
  QAction* test3 = nullptr;
  QAction* test4 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* Couleur1 = nullptr;
  QWidget* Image1 = nullptr;
  // The window's own surface, parent of every control; it holds the focus when
  // no control does.
  qtlayer::ClientArea* Client = nullptr;

  // The "Grille" menu after "Test": the engine's commands on the grid, the
  // grid's history, and the grid on paper. "Annuler" and "Rétablir" are in
  // the cells' context menu too, after "Couleur" and "Surligner".
  QMenu* Grille1 = nullptr;
  QAction* Nouvelle1 = nullptr;   // "Nouvelle grille…"
  QAction* Verifier1 = nullptr;   // "Vérifier"
  QAction* Indice1 = nullptr;     // "Indice"
  QAction* Appliquer1 = nullptr;  // "Appliquer l'indice"
  QAction* Resoudre1 = nullptr;   // "Résoudre"
  QAction* Annuler1 = nullptr;    // "Annuler", Ctrl+Z
  QAction* Retablir1 = nullptr;   // "Rétablir", Ctrl+Maj+Z and Ctrl+Y
  QAction* Surligner1 = nullptr;  // "Surligner « s »" in the cells' context menu
  QMenu* Surligner2 = nullptr;    // its symbols, on an empty cell: the cell's candidates
  QAction* Imprimer1 = nullptr;   // "Imprimer…"
  QAction* ExporterPDF1 = nullptr;  // "Exporter en PDF…"
  // The print dialog, and the save dialog of PDF files (which keeps its own name).
  qtlayer::PrintDialog* PrintDialog1 = nullptr;
  qtlayer::FileDialog* SaveDialog2 = nullptr;
  NewPuzzleDialog* NouvelleDialog1 = nullptr;
  qtlayer::WorkDialog* WorkDialog1 = nullptr;  // generation, verdict, solution, the rating of a printed page
  QUndoStack* History1 = nullptr;              // every change of the cells
  HintPanel* HintPanel1 = nullptr;             // made at the first sentence
  // The zoom, the status area under the grid, the candidates and counts
  // shown, the theme, the run's pace (WindowView.h).
  WindowView* View1 = nullptr;

  // The "Affichage" menu and the choices of the last session, kept with
  // QSettings; the program adds them once the window is made. The window as
  // made has none of this.
  void AddViewCommands();
  // One line on what the last command or key did, e.g. why a symbol was
  // refused, in the status line under the grid, made at the first line.
  void ShowStatus(const QString& text);

  // The game's commands, which AddGameCommands adds (the program does, after
  // the window is made): in "fichier" after "init", "Enregistrer la partie…"
  // (Ctrl+S), "Reprendre la dernière partie" and "Fichiers récents"; in
  // "Grille" after "Rétablir", "Copier la grille" (Ctrl+Maj+C), "Coller la
  // grille" (Ctrl+Maj+V) and "Notes" (Inser); Ctrl+O for "Ouvrir".
  QAction* EnregistrerPartie1 = nullptr;
  QAction* Reprendre1 = nullptr;
  QMenu* Recents1 = nullptr;
  QAction* Copier1 = nullptr;
  QAction* Coller1 = nullptr;
  QAction* Notes1 = nullptr;  // checkable: the note mode
  QAction* NotesVoisines1 = nullptr;  // checkable, on by default: a placed symbol leaves its peers' notes
  qtlayer::FileDialog* SaveDialog3 = nullptr;  // names a game file

  // Event handlers. Each takes the control that raised the event.
  void Button1Click(QObject* Sender);
  void FormMouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
  void Ouvrir1Click(QObject* Sender);
  void Enregistrer1Click(QObject* Sender);
  void init1Click(QObject* Sender);
  void test4Click(QObject* Sender);
  void Credit1Click(QObject* Sender);
  void Aide1Click(QObject* Sender);
  void FormKeyPress(QObject* Sender, QChar& Key);
  void EditKeyPress(QObject* Sender, QChar& Key);
  void Couleur1Click(QObject* Sender);
  void Nouvelle1Click(QObject* Sender);
  void Verifier1Click(QObject* Sender);
  void Indice1Click(QObject* Sender);
  void Appliquer1Click(QObject* Sender);
  void Resoudre1Click(QObject* Sender);
  void Annuler1Click(QObject* Sender);
  void Retablir1Click(QObject* Sender);
  void Surligner1Click(QObject* Sender);
  // "Imprimer…" and "Exporter en PDF…": the grid as it stands, on one page
  // under its heading, as "sdk36 pdf" prints a grid file.
  void Imprimer1Click(QObject* Sender);
  void ExporterPDF1Click(QObject* Sender);
  void EnregistrerPartie1Click(QObject* Sender);
  void Reprendre1Click(QObject* Sender);
  void Copier1Click(QObject* Sender);
  void Coller1Click(QObject* Sender);
  void Notes1Click(QObject* Sender);
  void NotesVoisines1Click(QObject* Sender);

  // Adds the game's commands and keys (see EnregistrerPartie1) and keeps the
  // game in progress in AutosavePath(): after each change worth keeping, a
  // moment later and beside the interface thread, and on closing. The
  // window as made has none of this.
  void AddGameCommands();
  bool HasGameCommands() const { return gameCommands_; }
  // $XDG_STATE_HOME/mosalix/derniere-partie.sdkp, by default under
  // ~/.local/state.
  static QString AutosavePath();
  // Saves the game in progress there now, waiting for a save under way; false
  // (and a box) when it cannot be written. Nothing is written while the
  // session has changed nothing.
  bool AutosaveNow();
  // The program is told to end (SIGTERM, SIGINT, SIGHUP): a Solution run and
  // work beside the window stop, and the event loops return. Then, once they
  // have, SaveAtEnd saves the game in progress as closing does, without a box
  // (there may be nobody to answer it): false and `error` (its French
  // sentence) when it cannot be written.
  void StopForEnd();
  bool SaveAtEnd(QString& error);
  // The saves made beside the interface thread so far, and a wait for the one
  // under way: for tests.
  int AutosavesDone() const;
  void WaitForAutosave();
  // The pause after a change before the autosave (a second); benchmarks
  // shorten it.
  void SetAutosaveDelay(int ms);
  // "Reprendre la dernière partie" at start, for `mosalix --reprendre`.
  void ResumeAtStart();

  // The last line ShowStatus showed.
  const QString& StatusText() const { return status_; }

  // The game model behind the cells, and the clock its time is counted on
  // (the system's unless a test gives another, which it keeps alive).
  mosalix::game::Game& Game() { return *game_; }
  const mosalix::game::Game& Game() const { return *game_; }
  void SetClock(const mosalix::game::Clock& clock) { game_->SetClock(clock); }
  // What the window's boxes and dialogs ask through, and the window's error
  // report: the system's unless a test gives another (which it keeps alive
  // while the window lives); nullptr gives back the system's.
  void SetPrompter(WindowPrompter* prompter);
  WindowPrompter& Prompter() { return *prompter_; }
  // The game as a game file keeps it: the model's state and the cells' colours.
  mosalix::game::GameState GameStateNow() const;
  // The name a game was last saved under or opened from; empty for none.
  const QString& GameName() const { return gameName_; }

  // "Ouvrir" once a name is chosen: reads and checks the file, then clears
  // the grid and fills the cells from it; a file that cannot be used is
  // reported in a box and leaves the grid as it was. True when loaded.
  bool OpenGridFile(QObject* Sender, const QString& name);
  // The same for a game file (a name ending in ".sdkp", which OpenGridFile
  // hands on): the game as it was saved; parts the reader left out are said.
  bool OpenGameFile(QObject* Sender, const QString& name);
  // The grid file named on the command line: the grid starts empty, the file
  // is opened as by "Ouvrir", and the open dialog then offers its name.
  void OpenAtStart(const QString& name);

  // Cell n (1..1296) found by composing its name "Edit" + n.
  qtlayer::CellEdit* FindCell(int n) const;
  // Cell n through the direct index.
  qtlayer::CellEdit* Cell(int n) const { return cells_[n]; }

  // Grid access, on the cells.
  char ReadCellText(int n) const override;
  void WriteCellText(int n, char ch) override;
  void PaintCell(int n, mosalix::Rgb colour) override;
  bool ReadSwitch(mosalix::Switch s) const override;
  // Disabling the button while it has the focus hands the focus to the window
  // itself (Client), not to the next control.
  void SetSolutionEnabled(bool enabled) override;
  void ProcessPendingEvents() override;
  void Pause(int ms) override;
  // Counted by init1Click, which "Ouvrir" also runs before it fills the cells.
  long Replacements() const override { return replacements_; }

  // Length of the pause after each placement; tests and benchmarks shorten it.
  int pauseMs = -1;  // < 0: the duration the run asks for
  // How long "Vérifier", "Indice" and "Résoudre" search for the verdict
  // before they stop, unless the person gives them more time; tests shorten it.
  double searchSeconds = 20;

  // When set, called with the handler's name and the sender just before the
  // window's event wiring calls a handler: lets tests follow the wiring.
  std::function<void(const char* handler, QObject* sender)> traceHandler;

  // True while Button1Click's solution run is in progress.
  bool Running() const { return running_; }

  // Whether cell n's symbol is a given of the puzzle made by "Nouvelle
  // grille" or opened from a file, still in its cell, rather than a symbol
  // typed (or placed) later. Every symbol counts as a given while no puzzle
  // was made or opened (at start, after "init").
  bool CellIsGiven(int n) const;
  // The cells' texts, and the givens among them as CellIsGiven tells them.
  mosalix::puzzle::Cells CellTextsNow() const;
  mosalix::puzzle::Cells Givens() const;
  // The candidates struck by the hints applied since a cell was last emptied
  // or changed.
  const mosalix::puzzle::Struck& Struck() const { return game_->Struck(); }

  // What the marks show besides the givens and the highlighted symbol: a
  // hint or a verdict, with its sentence in HintPanel1, until the next change
  // of the grid.
  struct Display {
    long version = 0;                          // the grid's version it was made for
    std::optional<mosalix::puzzle::Step> step; // a hint's step, for "Appliquer l'indice" (the game keeps it)
    std::vector<std::pair<int, QRgb>> frames;  // cell number, frame colour
    std::vector<std::pair<int, int>> orders;   // cell number, its place in a forcing chain (1: the assumption)
    QString text;
  };
  const std::optional<Display>& Shown() const { return display_; }
  // The symbol highlighted (0..35), or -1.
  int Highlighted() const { return highlight_; }
  void Highlight(int symbol);
  // Takes away the highlighted symbol and the hint or verdict shown.
  void ClearHighlights();
  // The marks as the grid now stands; called by itself after every change.
  void RefreshMarks();

  // The frame colours of the marks.
  static constexpr QRgb kPatternFrame = 0xFF1F5FE0;    // a step's pattern
  static constexpr QRgb kTargetFrame = 0xFFE07000;     // the cells it strikes candidates from
  static constexpr QRgb kPlacementFrame = 0xFF008A00;  // the cell it fills
  static constexpr QRgb kUnitFrame = 0xFFA8C4F0;       // the other cells of the units it names
  static constexpr QRgb kWrongFrame = 0xFFE00000;      // a wrong symbol, a conflict; a forcing chain's contradiction
  static constexpr QRgb kAssumptionFrame = 0xFFC000C0; // the assumptions of a verity chain
  static constexpr QRgb kHighlightMark = 0xFF9A30C0;   // the highlighted symbol: frame and dot

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // The constructor's three parts, in the order the window is made: the
  // picture, the cells and the button (creation order is the stacking and
  // focus order); the main menu and the cells' context menu with all their
  // items; the common dialogs.
  void BuildCells();
  void BuildMenus();
  void BuildDialogs();
  // A menu item that calls `handler` through the window's event wiring. Every
  // menu item is made in BuildMenus.
  QAction* AddItem(QMenu* menu, const char* name, const char* caption, void (TForm3::*handler)(QObject*),
                   const char* handlerName);
  void Trace(const char* handler, QObject* sender);

  // Fits the context menu to the cell whose menu it is: "Surligner « s »".
  void PreparePopup();

  // The cells' hooks: keys that leave a cell, changes of their texts.
  void CellLeave(qtlayer::CellEdit* cell, int key);
  void CellTextChanged(qtlayer::CellEdit* cell, const QString& before, bool edited);
  // Ctrl+Z, Ctrl+Maj+Z, Ctrl+Y typed into a cell; true when it was one.
  bool HistoryKey(qtlayer::CellEdit* cell, QChar key);
  // Ctrl+S, Ctrl+O, Ctrl+Maj+C, Ctrl+Maj+V typed into a cell, once the game's
  // commands are there; true when it was one.
  bool GameKey(qtlayer::CellEdit* cell, QChar key);
  // Whether a cell may take the edit that leaves `after` in it; a protected
  // given refuses with the beep and a word why.
  bool AcceptEdit(qtlayer::CellEdit* cell, const QString& after);
  // A typed symbol in note mode: the note added or removed, one step.
  void TypeNote(int n, char symbol);
  // Beeps and says why.
  void Refuse(const std::string& why);
  // Ctrl+S: in place once the game has a name, else as "Enregistrer la partie…".
  void SaveKey();

  // The history. Capture reads the whole grid; Record runs `change` and
  // pushes what it changed as one step named `text`.
  mosalix::history::GridState Capture() const;
  void Record(const QString& text, const std::function<void()>& change);
  void Push(const QString& text, const mosalix::history::GridState& before,
            const mosalix::history::GridState& after);
  void ApplyChange(const mosalix::history::Change& change, bool forward);
  // Triggers the item when it is enabled; beeps otherwise.
  void TriggerOrBeep(QAction* item);
  void SetPuzzle(const mosalix::puzzle::Cells& givens, bool protect = false);
  // The game's colours put into the cells (kDefaultColour: the default).
  void PaintFromState(const mosalix::game::GameState& state);
  // Saving: the file written, its name kept for Ctrl+S and the recent files.
  bool SaveGameTo(const QString& name);
  // The recent files and the folder last used (QSettings).
  void RememberFile(const QString& name);
  void FillRecentMenu();
  void StartInLastFolder(qtlayer::FileDialog* dialog);
  void ScheduleAutosave();
  // AutosaveNow without its box: false and the French sentence why.
  bool KeepGame(QString& error);
  // The highlighted symbol's rows, columns and boxes (bit i for index i),
  // and whether it marks cell n: it holds the symbol, or can still take it.
  void HighlightUnits(std::uint64_t& rows, std::uint64_t& columns, std::uint64_t& boxes) const;
  bool HighlightMarks(int n, std::uint64_t rows, std::uint64_t columns, std::uint64_t boxes) const;
  // Enables what the history, the grid and a run in progress allow.
  void UpdateCommands();

  // The one solution of `givens`, known or searched for under WorkDialog1;
  // nothing when the search was cancelled. The verdict is One, None,
  // Several or Undecided (the time ran out).
  using Known = mosalix::game::Known;
  std::optional<Known> SolutionOf(const mosalix::puzzle::Cells& givens);
  void Show(Display display, const std::vector<int>& around);
  void ShowHint(const mosalix::puzzle::Hint& hint);
  void ScheduleRefresh();

  std::array<qtlayer::CellEdit*, mosalix::kCellCount + 1> cells_{};  // [n] = Edit<n>; [0] unused
  bool running_ = false;      // a solution run is in progress
  bool closePending_ = false; // the window was asked to close during the run
  long replacements_ = 0;     // init1Click calls: clearings of the whole grid

  mosalix::game::SteadyClock steadyClock_;
  WindowPrompter systemPrompter_;
  WindowPrompter* prompter_ = &systemPrompter_;
  // A message, an error, through the prompter.
  void ShowMessage(const QString& text) { prompter_->Message(text, false); }
  void ShowError(const QString& text) { prompter_->Message(text, true); }
  std::unique_ptr<mosalix::game::Game> game_;  // the givens, notes, struck candidates, time; the versions
  bool restoring_ = false;            // the history is putting a state back
  int recordDepth_ = 0;               // Record calls in progress
  bool refreshPending_ = false;       // RefreshMarks is posted
  mosalix::history::GridState runStart_;  // the grid when the run began, or when its last part was recorded
  std::optional<Display> display_;
  int highlight_ = -1;
  bool gameCommands_ = false;           // AddGameCommands was called
  QString gameName_;                    // see GameName()
  QString status_;                      // see StatusText()
  bool sessionChanged_ = false;         // a change worth keeping since start (or a game resumed)
  bool keepPrevious_ = false;           // the next autosave first keeps the game the file held
  QTimer* autosaveTimer_ = nullptr;     // debounces the autosave
  QThreadPool* autosavePool_ = nullptr; // one thread: saves in order, beside the interface thread
  std::shared_ptr<std::atomic<int>> autosaves_;  // saves done beside the interface thread
  std::vector<QShortcut*> gameKeys_;
  QShortcut* undoKeys_ = nullptr;       // the history's keys while no cell has the focus
  QShortcut* redoKeys_ = nullptr;
  QShortcut* highlightKey_ = nullptr;   // Ctrl+Espace: the focused cell's symbol
  QObject* clickWatch_ = nullptr;       // while a symbol is highlighted: a click elsewhere clears it
};

// The one main window of the process.
extern TForm3* Form3;
