/*
 * Keeps a running game on top of cells that live elsewhere: symbols are read and written through
 * cells_, while givens, notes, strikes, time and the shown hint are held here. Typing is checked
 * by the Why… methods, which return an empty string for a legal move and change nothing. Played
 * time is a stored total plus the current run of the clock, folded together on a pause or a change
 * of clock. A hint is tied to the version it was shown at, so a Touch after it was shown makes it
 * stale. State and Restore carry the whole game to and from a GameState.
 */
#include "game.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "step.h"
#include "symbols.h"

namespace mosalix::game {

std::int64_t SteadyClock::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

Game::Game(CellTexts& cells, const Clock& clock) : cells_(cells), clock_(&clock) {}

void Game::SetClock(const Clock& clock) {
  // The old clock must be read before it is replaced: two clocks have unrelated origins, so a
  // start from one cannot be subtracted from a reading of the other.
  elapsedMs_ = ElapsedMs();
  clock_ = &clock;
  runningSince_ = clock_->NowMs();
}

// ---- The puzzle ----

void Game::SetPuzzle(const Cells& givens, bool protect) {
  puzzle_ = givens;
  // An all-empty grid counts as no puzzle, so GivensProtected stays false for it even when
  // `protect` is true.
  hasPuzzle_ = std::any_of(givens.begin(), givens.end(), [](char ch) { return ch != '\0'; });
  protect_ = protect;
}

void Game::Reset() {
  SetPuzzle({}, false);
  seed_.reset();
  level_.clear();
  notes_ = {};
  struck_ = {};
  elapsedMs_ = 0;
  // running_ is left as it was; a clock that is running goes on counting, but from this moment.
  runningSince_ = clock_->NowMs();
  step_.reset();
  Touch();
}

void Game::SetOrigin(std::optional<std::uint64_t> seed, std::string level) {
  seed_ = seed;
  level_ = std::move(level);
}

bool Game::IsGiven(int cell) const {
  const char text = cells_.ReadCellText(cell + 1);
  if (text == '\0') return false;
  // Comparing symbols, not just positions, means a given that was overwritten with another symbol
  // stops being one.
  return !hasPuzzle_ || puzzle_[cell] == text;
}

Cells Game::CellsNow() const {
  Cells cells{};
  for (int i = 0; i < kCellCount; ++i) cells[i] = cells_.ReadCellText(i + 1);
  return cells;
}

Cells Game::Givens() const {
  Cells givens{};
  for (int i = 0; i < kCellCount; ++i) givens[i] = IsGiven(i) ? cells_.ReadCellText(i + 1) : '\0';
  return givens;
}

puzzle::Position Game::PositionNow() const { return puzzle::Position{Givens(), CellsNow(), struck_}; }

// ---- Typing ----

Mask Game::Candidates(int cell) const {
  if (cells_.ReadCellText(cell + 1) != '\0') return 0;
  Mask taken = 0;
  for (const int peer : CellPeers(cell)) {
    const char ch = cells_.ReadCellText(peer + 1);
    if (ch != '\0') taken |= Bit(SymbolIndex(ch) - 1);
  }
  return kFullMask & ~taken & ~struck_[cell];
}

// Gathers what each unit holds in one pass, so an empty cell needs only three masks instead of a
// walk over its peers.
CellMasks Game::AllCandidates() const {
  // The symbols each row, column and box holds, then each empty cell's rest.
  std::array<Mask, kUnitCount> held{};
  Cells cells = CellsNow();
  for (int i = 0; i < kCellCount; ++i) {
    if (cells[i] == '\0') continue;
    const Mask bit = Bit(SymbolIndex(cells[i]) - 1);
    for (const int unit : CellUnits(i)) held[unit] |= bit;
  }
  CellMasks candidates{};
  for (int i = 0; i < kCellCount; ++i) {
    if (cells[i] != '\0') continue;
    const auto& units = CellUnits(i);
    candidates[i] = kFullMask & ~(held[units[0]] | held[units[1]] | held[units[2]]) & ~struck_[i];
  }
  return candidates;
}

// The first reason found wins: a protected given, the same symbol already there, a clash in row,
// column or box, then a strike.
std::string Game::WhyRefused(int cell, char symbol) const {
  const std::string label = puzzle::CellLabel(cell);
  const std::string s(1, symbol);
  const char own = cells_.ReadCellText(cell + 1);
  if (own != '\0' && GivensProtected() && IsGiven(cell))
    return label + " est une donnée de la grille : elle ne peut pas être changée.";
  if (own == symbol) return s + " est déjà en " + label + ".";
  static const char* const kWhere[kUnitKindCount] = {"dans la même ligne", "dans la même colonne",
                                                     "dans le même bloc"};
  const auto& units = CellUnits(cell);
  for (int k = 0; k < kUnitKindCount; ++k) {
    for (const int other : UnitCells(units[k])) {
      if (other == cell || cells_.ReadCellText(other + 1) != symbol) continue;
      return s + " ne peut pas aller en " + label + " : il est déjà en " + puzzle::CellLabel(other) + ", " +
             kWhere[k] + ".";
    }
  }
  if (HasBit(struck_[cell], SymbolIndex(symbol) - 1))
    return s + " ne peut pas aller en " + label + " : un indice appliqué l'en a exclu.";
  return {};
}

std::string Game::WhyNotErased(int cell) const {
  if (cells_.ReadCellText(cell + 1) == '\0' || !GivensProtected() || !IsGiven(cell)) return {};
  return puzzle::CellLabel(cell) + " est une donnée de la grille : elle ne peut pas être effacée.";
}

// ---- Notes ----

void Game::SetAllNotes(const CellMasks& notes) {
  for (int i = 0; i < kCellCount; ++i) notes_[i] = notes[i] & kFullMask;
}

std::string Game::WhyNoNote(int cell, char) const {
  if (cells_.ReadCellText(cell + 1) == '\0') return {};
  return puzzle::CellLabel(cell) + " est remplie : une note ne s'écrit que dans une case vide.";
}

bool Game::ToggleNote(int cell, int symbol) {
  // `symbol` is a bit number from 0 here, whereas WhyRefused and Placed take the character.
  notes_[cell] ^= Bit(symbol);
  return HasBit(notes_[cell], symbol);
}

// Does not call Touch; ApplyShownStep, which runs it for several cells, counts one change at the
// end.
bool Game::Placed(int cell, char symbol) {
  bool changed = notes_[cell] != 0;
  notes_[cell] = 0;
  if (!clearPeerNotes || !IsSymbol(symbol)) return changed;
  const Mask bit = Bit(SymbolIndex(symbol) - 1);
  for (const int peer : CellPeers(cell)) {
    if (notes_[peer] & bit) {
      notes_[peer] &= ~bit;
      changed = true;
    }
  }
  return changed;
}

bool Game::AnyStruck() const {
  return std::any_of(struck_.begin(), struck_.end(), [](Mask m) { return m != 0; });
}

// ---- Time ----

void Game::Resume() {
  if (running_) return;
  running_ = true;
  runningSince_ = clock_->NowMs();
}

void Game::Pause() {
  if (!running_) return;
  // Must come before running_ is cleared, since ElapsedMs adds the current run only while it is
  // set.
  elapsedMs_ = ElapsedMs();
  running_ = false;
}

std::int64_t Game::ElapsedMs() const {
  return elapsedMs_ + (running_ ? std::max<std::int64_t>(0, clock_->NowMs() - runningSince_) : 0);
}

void Game::SetElapsedMs(std::int64_t ms) {
  elapsedMs_ = std::max<std::int64_t>(0, ms);
  // Restarting the run keeps time already counted from being added on top of `ms`.
  runningSince_ = clock_->NowMs();
}

// For example 3723000 ms is 3723 s, which gives 1 h, 62 % 60 = 2 min and 3 s: "1:02:03". Negative
// times show as "0:00".
std::string Game::ElapsedText(std::int64_t ms) {
  const std::int64_t seconds = std::max<std::int64_t>(0, ms) / 1000;
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  }
  return text;
}

// ---- Hint, verdict ----

void Game::ShowStep(const puzzle::Step& step) {
  step_ = step;
  stepVersion_ = version_;
}

const puzzle::Step* Game::ShownStep() const { return step_ && stepVersion_ == version_ ? &*step_ : nullptr; }

bool Game::ApplyShownStep() {
  const puzzle::Step* shown = ShownStep();
  if (!shown) return false;
  // A copy, because `shown` points into step_, which is reset below.
  const puzzle::Step step = *shown;
  puzzle::Position position = PositionNow();
  puzzle::ApplyStep(step, position);
  for (int i = 0; i < kCellCount; ++i) {
    // Only cells the step changed are written, so Placed clears notes just around the new symbols.
    if (position.cells[i] == cells_.ReadCellText(i + 1)) continue;
    cells_.WriteCellText(i + 1, position.cells[i]);
    Placed(i, position.cells[i]);
  }
  struck_ = position.struck;
  step_.reset();
  // A step that only strikes candidates changes the game too.
  Touch();
  return true;
}

std::optional<Known> Game::KnownFor(const Cells& givens) const {
  // One verdict is remembered at a time, keyed by its givens, so it needs no clearing when the
  // puzzle changes.
  if (known_ && knownGivens_ == givens) return known_;
  return std::nullopt;
}

void Game::Remember(const Cells& givens, const Known& known) {
  knownGivens_ = givens;
  known_ = known;
}

std::vector<int> Game::WrongCells(const Cells& solution) const {
  std::vector<int> wrong;
  for (int i = 0; i < kCellCount; ++i) {
    const char ch = cells_.ReadCellText(i + 1);
    // Without a puzzle each filled cell counts as a given, so the result is then empty.
    if (ch != '\0' && !IsGiven(i) && ch != solution[i]) wrong.push_back(i);
  }
  return wrong;
}

std::vector<int> Game::DifferentCells(const Cells& solution) const {
  std::vector<int> different;
  for (int i = 0; i < kCellCount; ++i) {
    const char ch = cells_.ReadCellText(i + 1);
    if (ch != '\0' && ch != solution[i]) different.push_back(i);
  }
  return different;
}

int Game::EmptyCount() const {
  int empty = 0;
  for (int i = 0; i < kCellCount; ++i) empty += cells_.ReadCellText(i + 1) == '\0';
  return empty;
}

int Game::FillFrom(const Cells& solution) {
  int filled = 0;
  for (int i = 0; i < kCellCount; ++i) {
    if (cells_.ReadCellText(i + 1) != '\0') continue;
    cells_.WriteCellText(i + 1, solution[i]);
    // Peers' notes are not visited: a peer that is still empty gets its own turn in this loop.
    notes_[i] = 0;
    ++filled;
  }
  if (filled > 0) Touch();
  return filled;
}

// ---- The game as a file keeps it ----

GameState Game::State() const {
  GameState state;
  state.cells = CellsNow();
  if (hasPuzzle_) state.givens = puzzle_;
  state.notes = notes_;
  state.struck = struck_;
  state.elapsedMs = ElapsedMs();
  state.seed = seed_;
  state.level = level_;
  return state;
}

void Game::Restore(const GameState& state) {
  for (int i = 0; i < kCellCount; ++i)
    if (cells_.ReadCellText(i + 1) != state.cells[i]) cells_.WriteCellText(i + 1, state.cells[i]);
  // Asking for protection is harmless for a state without givens, as SetPuzzle then records no
  // puzzle.
  SetPuzzle(state.givens, true);
  SetAllNotes(state.notes);
  struck_ = state.struck;
  seed_ = state.seed;
  level_ = state.level;
  running_ = false;
  SetElapsedMs(state.elapsedMs);
  step_.reset();
  Touch();
}

}  // namespace mosalix::game
