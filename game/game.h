// The game a person plays in the window, without Qt: what the window adds to
// the cells (the puzzle's givens and whether they are protected, the notes,
// the candidates struck by applied hints, the time played, the seed and the
// level), the rules of typing and of notes, the hint shown and the verdict
// known, and the plain results of the window's commands.
//
// The cells stay the one store of the symbols: the game reads and writes
// them through CellTexts (cell numbers 1..1296 there); everything here counts
// cells by index, 0..1295. The cells' colours stay in the cells too; a game
// file's colours are read from them and put back by the window.
// The sentences the commands' results are told in are in reports.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clock.h"
#include "game_state.h"
#include "hint.h"
#include "search.h"

namespace mosalix::game {

// The verdict of the complete search on some givens, and their solution
// when there is one (the first found, for Several).
struct Known {
  search::Verdict verdict = search::Verdict::Undecided;
  Cells solution{};
};

class Game {
 public:
  // `clock` (kept by the caller) counts the time played.
  Game(CellTexts& cells, const Clock& clock);
  // Counts on `clock` from now on, the time played so far kept.
  void SetClock(const Clock& clock);

  // ---- The puzzle ----

  // The givens the cells were made or opened with; `protect` when typing,
  // Backspace and Delete may not change them (a puzzle made by "Nouvelle
  // grille…" or opened from a game file), not for a plain grid file.
  // Notes and struck candidates are left as they are: a caller starting a
  // new game calls Reset first.
  void SetPuzzle(const Cells& givens, bool protect);
  // "init": no puzzle, no notes, nothing struck, no seed or level, the time
  // back to zero. The cells are the caller's.
  void Reset();
  void SetOrigin(std::optional<std::uint64_t> seed, std::string level);
  bool HasPuzzle() const { return hasPuzzle_; }
  bool GivensProtected() const { return protect_ && hasPuzzle_; }
  const Cells& Puzzle() const { return puzzle_; }
  const std::optional<std::uint64_t>& Seed() const { return seed_; }
  const std::string& Level() const { return level_; }

  // Whether cell's symbol is a given of the puzzle still in its cell; every
  // symbol counts as a given while there is no puzzle.
  bool IsGiven(int cell) const;
  // The cells as they stand, and the givens among them as IsGiven tells.
  Cells CellsNow() const;
  Cells Givens() const;
  // The grid as the hints take it: givens, cells, struck candidates.
  puzzle::Position PositionNow() const;

  // ---- Typing ----

  // The symbols the cell may still take: those its row, column and box lack,
  // less those struck by applied hints; none for a filled cell.
  Mask Candidates(int cell) const;
  // The same for every cell at once.
  CellMasks AllCandidates() const;
  // Why `symbol` may not be typed into `cell` as the grid stands (the cell's
  // own symbol counts: it is replaced only once erased), as a French
  // sentence, e.g. « 7 ne peut pas aller en L3C5 : il est déjà en L3C20,
  // dans la même ligne. »; empty when it may. `symbol` is a symbol character.
  std::string WhyRefused(int cell, char symbol) const;
  // Why the cell's symbol may not be erased (a protected given); empty when
  // it may.
  std::string WhyNotErased(int cell) const;

  // ---- Notes (pencil marks), bit s for symbol s ----

  Mask Notes(int cell) const { return notes_[cell]; }
  const CellMasks& AllNotes() const { return notes_; }
  void SetNotes(int cell, Mask notes) { notes_[cell] = notes & kFullMask; }
  void SetAllNotes(const CellMasks& notes);
  // Why a note of `symbol` may not be written in `cell` (a filled cell);
  // empty when it may.
  std::string WhyNoNote(int cell, char symbol) const;
  // Adds the note, or removes it when it is there; true when it is there now.
  bool ToggleNote(int cell, int symbol);
  // Whether placing a symbol takes it from the notes of the cell's row,
  // column and box (on by default).
  bool clearPeerNotes = true;
  // After `symbol` was placed in `cell`: the cell's own notes go, and with
  // clearPeerNotes the symbol's notes in its peers; true when a note went.
  bool Placed(int cell, char symbol);

  // ---- Candidates struck by applied hints ----

  const CellMasks& Struck() const { return struck_; }
  void SetStruck(const CellMasks& struck) { struck_ = struck; }
  bool AnyStruck() const;
  // A cell was emptied or changed: the strikes are unsound, all go.
  void DropStruck() { struck_ = {}; }

  // ---- Time played ----

  // The clock runs between Resume and Pause (a new game starts paused).
  void Resume();
  void Pause();
  bool Running() const { return running_; }
  std::int64_t ElapsedMs() const;
  void SetElapsedMs(std::int64_t ms);
  // "1:02:03" or "12:05" for the time played.
  static std::string ElapsedText(std::int64_t ms);

  // ---- Changes, the hint shown, the verdict known ----

  // Counts the changes of the cells, the notes and the struck candidates;
  // the window calls Touch after each.
  long Version() const { return version_; }
  void Touch() { ++version_; }
  // The step of the hint shown, for "Appliquer l'indice", until the next change.
  void ShowStep(const puzzle::Step& step);
  const puzzle::Step* ShownStep() const;
  void ForgetStep() { step_.reset(); }
  // Applies the step shown: its placement into the cells, its strikes into
  // the struck candidates. False when no step is shown for the grid as it
  // stands.
  bool ApplyShownStep();

  // The verdict known for `givens`, found by a search or made with them.
  std::optional<Known> KnownFor(const Cells& givens) const;
  void Remember(const Cells& givens, const Known& known);

  // The typed symbols (cells that are no given) that differ from `solution`,
  // by index, in order.
  std::vector<int> WrongCells(const Cells& solution) const;
  // The cells filled that differ from `solution`, givens included.
  std::vector<int> DifferentCells(const Cells& solution) const;
  int EmptyCount() const;
  // "Résoudre": every empty cell from `solution`; the number filled.
  int FillFrom(const Cells& solution);

  // ---- The game as a file keeps it ----

  // Everything but the colours, which the cells hold (left at kDefaultColour).
  GameState State() const;
  // Writes `state`'s cells and takes the rest; the givens are protected when
  // the state has any. The time is paused at the state's.
  void Restore(const GameState& state);

 private:
  CellTexts& cells_;
  const Clock* clock_;
  Cells puzzle_{};
  bool hasPuzzle_ = false;
  bool protect_ = false;
  std::optional<std::uint64_t> seed_;
  std::string level_;
  CellMasks notes_{};
  CellMasks struck_{};
  std::int64_t elapsedMs_ = 0;     // before the current run of the clock
  std::int64_t runningSince_ = 0;  // while running_
  bool running_ = false;
  long version_ = 0;
  std::optional<puzzle::Step> step_;
  long stepVersion_ = 0;
  Cells knownGivens_{};
  std::optional<Known> known_;
};

}  // namespace mosalix::game
