// Naked and hidden singles, propagated on the candidates of a 36 x 36 grid:
// the fast path of the complete search, where most puzzles made for people
// end, solved (for the others the fixpoint is where the search starts), and
// the base of puzzle's deduction engine (board.h), which adds the harder
// techniques. One propagation for both.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <vector>

#include "search.h"
#include "symbols.h"
#include "units.h"

namespace mosalix::search {

// Representation. Cells, units and positions in a unit are numbered as in
// units.h (cell indices 0..1295, units 0..107); symbols are 0..35. Two
// views of the candidates are kept equal at every step:
// - cell-major: candidates_[cell] has bit s when symbol s can still go into
//   the empty cell (0 for a filled cell);
// - unit-major: where_[unit][s] has bit p when the cell at position p of the
//   unit can still take s (0 once the unit holds s).
// placed_[unit] has bit s once the unit holds s. Every removal of a candidate
// updates both views and queues what became a single: a cell left with one
// candidate (naked single), a symbol left with one place in a unit (hidden
// single). A removal that leaves an empty cell without candidates, or a
// symbol missing from a unit without a place, marks the board broken: the
// givens have no solution.
//
// `Notes` (the class derived from this one) is told of every change, for the
// bookkeeping of its own: NoteCell(cell) once the candidates of `cell`
// changed; NoteStruck(unit, s) once s lost a place in `unit`;
// NotePlaced(unit, s, others) as s is placed in `unit` into a cell that
// loses the candidates `others`, and NotePlaces(unit, t) once each of
// those has lost its place there. Load tells instead
// NoteLoadedCell(cell, candidates) of every empty cell and
// NoteLoadedPlaces(unit, s, places) of every unit and symbol. Search's own
// Notes do nothing (Singles below).
template <class Notes>
class SinglesBoard {
 public:
  // `givens[i]` for cell index i: a symbol, or anything else for an empty cell.
  void Load(const Cells& givens);

  bool Broken() const { return broken_; }
  int EmptyCells() const { return empty_; }
  bool Solved() const { return empty_ == 0 && !broken_; }
  int Value(int cell) const { return value_[cell]; }  // 0..35, or -1 when empty
  Mask Candidates(int cell) const { return candidates_[cell]; }
  // The positions of `unit` where symbol s can still go (0 once the unit holds s).
  Mask Places(int unit, int s) const { return where_[unit][s]; }

  // Places symbol s into the empty cell and propagates the removals; a cell
  // that is filled or cannot take s breaks the board.
  void Place(int cell, int s);
  // Strikes symbol s from the candidates of `cell` (nothing if it is not one).
  void Remove(int cell, int s);

  // Places naked and hidden singles until none is left, naked ones first
  // (the latest found first), or until `watch` (a cell index, -1 for none) is
  // filled or the board breaks, counting them in `naked` and `hidden`.
  void PlaceSingles(int& naked, int& hidden, int watch = -1);

 protected:
  static std::int16_t HiddenEntry(int unit, int s) { return static_cast<std::int16_t>(unit * kSymbolCount + s); }
  // The symbols that the row, column and box of a cell hold.
  Mask HeldAround(int cell) const {
    const auto& units = CellUnits(cell);
    return placed_[units[0]] | placed_[units[1]] | placed_[units[2]];
  }
  void QueueAll();
  Notes& Told() { return static_cast<Notes&>(*this); }

  std::array<Mask, kCellCount> candidates_;
  std::array<std::array<Mask, kSymbolCount>, kUnitCount> where_;
  std::array<Mask, kUnitCount> placed_;
  std::array<std::int8_t, kCellCount> value_;
  int empty_ = 0;
  bool broken_ = false;
  // Singles waiting to be placed; entries may be stale and are checked when taken.
  std::vector<std::int16_t> nakedQueue_;   // cell indices
  std::vector<std::int16_t> hiddenQueue_;  // HiddenEntry(unit, symbol)
};

// The board of the search: singles only, nothing else kept.
class Singles : public SinglesBoard<Singles> {
  friend class SinglesBoard<Singles>;
  void NoteCell(int) {}
  void NoteStruck(int, int) {}
  void NotePlaced(int, int, Mask) {}
  void NotePlaces(int, int) {}
  void NoteLoadedCell(int, Mask) {}
  void NoteLoadedPlaces(int, int, Mask) {}
};
extern template class SinglesBoard<Singles>;  // made in singles.cpp

// The fixpoint of the singles, as the search starts from it.
struct SinglesGrid {
  // Per cell: bit s set while symbol s is still possible there; a placed
  // cell keeps exactly its symbol's bit.
  std::array<Mask, kCellCount> candidates;
  // Per cell: its symbol number once placed, -1 while open.
  std::array<std::int8_t, kCellCount> placed;
  int open = 0;  // cells not placed yet
};

enum class SinglesResult { Contradiction, Solved, Stuck };

// Places the givens and then every naked single (a cell with one candidate)
// and hidden single (a symbol with one possible cell in a row, column or
// box) until none is left. Contradiction: a cell or a unit ran out of room
// (the givens have no solution); Solved: every cell placed (the one
// solution); Stuck: open cells remain. The givens hold symbols or '\0' only.
SinglesResult PlaceSingles(const Cells& givens, SinglesGrid& grid);

// ---- SinglesBoard ----

template <class Notes>
void SinglesBoard<Notes>::Load(const Cells& givens) {
  broken_ = false;
  empty_ = 0;
  placed_.fill(0);
  nakedQueue_.clear();
  hiddenQueue_.clear();
  for (int i = 0; i < kCellCount; ++i) {
    value_[i] = -1;
    if (!IsSymbol(givens[i])) continue;
    const int s = SymbolIndex(givens[i]) - 1;
    value_[i] = static_cast<std::int8_t>(s);
    for (const int u : CellUnits(i)) {
      Mask& placed = placed_[u];
      if (placed & Bit(s)) broken_ = true;  // the same symbol twice in a unit
      placed |= Bit(s);
    }
  }
  for (auto& unit : where_) unit.fill(0);
  for (int i = 0; i < kCellCount; ++i) {
    if (value_[i] >= 0) {
      candidates_[i] = 0;
      continue;
    }
    ++empty_;
    const Mask m = kFullMask & ~HeldAround(i);
    candidates_[i] = m;
    if (m == 0) broken_ = true;
    for (int k = 0; k < kUnitKindCount; ++k) {
      const int u = CellUnits(i)[k];
      const Mask p = Bit(CellPositions(i)[k]);
      for (const int s : SetBits(m)) where_[u][s] |= p;
    }
    Told().NoteLoadedCell(i, m);
  }
  for (int u = 0; u < kUnitCount; ++u) {
    for (int s = 0; s < kSymbolCount; ++s) {
      const Mask w = where_[u][s];
      if (w == 0 && !(placed_[u] & Bit(s))) broken_ = true;
      Told().NoteLoadedPlaces(u, s, w);
    }
  }
  QueueAll();
}

template <class Notes>
void SinglesBoard<Notes>::QueueAll() {
  for (int i = kCellCount - 1; i >= 0; --i) {
    if (SingleBit(candidates_[i])) nakedQueue_.push_back(static_cast<std::int16_t>(i));
  }
  for (int u = kUnitCount - 1; u >= 0; --u) {
    for (int s = kSymbolCount - 1; s >= 0; --s) {
      if (SingleBit(where_[u][s])) hiddenQueue_.push_back(HiddenEntry(u, s));
    }
  }
}

template <class Notes>
void SinglesBoard<Notes>::Remove(int cell, int s) {
  Mask& candidates = candidates_[cell];
  const Mask b = Bit(s);
  if (!(candidates & b)) return;
  candidates &= ~b;
  if (candidates == 0) {
    broken_ = true;
  } else if (SingleBit(candidates)) {
    nakedQueue_.push_back(static_cast<std::int16_t>(cell));
  }
  Told().NoteCell(cell);
  for (int k = 0; k < kUnitKindCount; ++k) {
    const int u = CellUnits(cell)[k];
    Mask& where = where_[u][s];
    where &= ~Bit(CellPositions(cell)[k]);
    if (where == 0) {
      if (!(placed_[u] & b)) broken_ = true;
    } else if (SingleBit(where)) {
      hiddenQueue_.push_back(HiddenEntry(u, s));
    }
    Told().NoteStruck(u, s);
  }
}

template <class Notes>
void SinglesBoard<Notes>::Place(int cell, int s) {
  if (broken_) return;
  const Mask b = Bit(s);
  if (value_[cell] >= 0 || !(candidates_[cell] & b)) {
    broken_ = true;
    return;
  }
  const Mask others = candidates_[cell] & ~b;
  candidates_[cell] = 0;
  Told().NoteCell(cell);
  value_[cell] = static_cast<std::int8_t>(s);
  --empty_;
  for (int k = 0; k < kUnitKindCount; ++k) {
    const int u = CellUnits(cell)[k];
    Told().NotePlaced(u, s, others);
    placed_[u] |= b;
    const Mask peers = where_[u][s] & ~Bit(CellPositions(cell)[k]);
    where_[u][s] = 0;
    for (const int p : SetBits(peers)) Remove(UnitCell(u, p), s);
  }
  for (const int t : SetBits(others)) {
    for (int k = 0; k < kUnitKindCount; ++k) {
      const int u = CellUnits(cell)[k];
      Mask& where = where_[u][t];
      where &= ~Bit(CellPositions(cell)[k]);
      if (where == 0) {
        if (!(placed_[u] & Bit(t))) broken_ = true;
      } else if (SingleBit(where)) {
        hiddenQueue_.push_back(HiddenEntry(u, t));
      }
      Told().NotePlaces(u, t);
    }
  }
}

template <class Notes>
void SinglesBoard<Notes>::PlaceSingles(int& naked, int& hidden, int watch) {
  while (!broken_) {
    if (watch >= 0 && value_[watch] >= 0) return;
    if (!nakedQueue_.empty()) {
      const int cell = nakedQueue_.back();
      nakedQueue_.pop_back();
      if (value_[cell] < 0 && SingleBit(candidates_[cell])) {
        Place(cell, LowestBit(candidates_[cell]));
        ++naked;
      }
      continue;
    }
    if (!hiddenQueue_.empty()) {
      const int e = hiddenQueue_.back();
      hiddenQueue_.pop_back();
      const int u = e / kSymbolCount, s = e % kSymbolCount;
      if (!(placed_[u] & Bit(s)) && SingleBit(where_[u][s])) {
        const int cell = UnitCell(u, LowestBit(where_[u][s]));
        assert(value_[cell] < 0);  // a unit that lacks s has s's places empty
        Place(cell, s);
        ++hidden;
      }
      continue;
    }
    return;
  }
}

}  // namespace mosalix::search
