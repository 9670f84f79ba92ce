// The deduction engine under the rating and the generator: a 36 x 36 grid as
// bitmasks, with the placements of naked and hidden singles propagated at
// once, the eliminations of locked candidates and of naked and hidden pairs,
// triples and quads, and those of the techniques of step 4 (expert.h).
//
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
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "step.h"
#include "technique.h"
#include "units.h"

namespace mosalix::puzzle {

// Applications of each technique, indexed by Technique.
using Counts = std::array<int, kTechniqueCount>;

class Board {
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
  // The cells as texts: a symbol, or '\0' when empty.
  Cells Texts() const;

  // Places symbol s into the empty cell and propagates the removals; a cell
  // that is filled or cannot take s breaks the board.
  void Place(int cell, int s);
  // Strikes symbol s from the candidates of `cell` (nothing if it is not one).
  void Remove(int cell, int s);
  // Empties a filled cell of a board on which nothing has been deduced (as
  // loaded, or since emptied this way): the cell and its peers get back the
  // candidates the givens allow, as if loaded without it, at a fraction of
  // the cost of a Load.
  void Unplace(int cell);

  // For a board that only places singles (a dig by step 1, which tries
  // thousands of removals): `on` skips the bookkeeping that the harder
  // techniques read (the cells and symbols with few candidates or places,
  // what changed in each unit), about a third of the work of a placement.
  // Apply and Close beyond step 1 rebuild it from the candidates before they
  // look, and keep it from then on. Load keeps the setting.
  void KeepSinglesOnly(bool on);

  // Places naked and hidden singles until none is left, naked ones first, or
  // until `watch` (a cell index, -1 for none) is filled or the board breaks.
  void PlaceSingles(Counts& counts, int watch = -1);
  // Places one single, a naked one if there is one, and counts it; with
  // `described`, tells it there (without its sentence). The singles are
  // taken as PlaceSingles takes them: the latest found first. False when
  // there is none.
  bool PlaceSingle(Counts& counts, Step* described = nullptr);

  // Looks for instances of `technique` (Pointing .. HiddenQuad) that strike
  // at least one candidate, in a fixed order (see each technique). Applies the
  // first one found, or with `all` every one found in one sweep (at most one
  // per unit for the subsets), and counts them. False when none strikes
  // anything. With `described` (and not `all`), the instance applied is told
  // there, as it was before its strikes (without its sentence).
  bool Apply(Technique technique, bool all, Counts& counts, Step* described = nullptr);

  // Makes the placement and the strikes of a step found on this board.
  void Perform(const Step& step);

  // Applies the techniques of steps 1..maxStep, always the easiest that
  // applies, until the grid is full, they are all stuck, the board breaks or
  // `watch` (a cell index, -1 for none) is filled. With `oneAtATime`, every
  // application of a step 2 or 3 technique is followed by the singles it
  // allows (the rating's order); without, each sweep applies every instance
  // it finds: faster, and when the givens have a solution it ends in the same
  // state, since an instance stays applicable, or done, as candidates shrink.
  // The techniques of step 4 are always applied one at a time.
  void Close(int maxStep, bool oneAtATime, Counts& counts, int watch = -1);

  // The empty cell with the fewest candidates: the first in `order` (cell
  // indices) with the least count, the scan stopping at a count of two or
  // less; -1 when no cell is empty.
  int FewestCandidates(const std::int16_t* order) const;

 private:
  static std::int16_t HiddenEntry(int unit, int s) { return static_cast<std::int16_t>(unit * kSymbolCount + s); }
  void QueueAll();
  // Builds the bookkeeping skipped while singlesOnly_ and clears it.
  void TrackAll();
  void NoteCandidates(int cell);
  void NotePlaces(int unit, int s);
  void Strike(int cell, Mask symbols, bool& struck);
  void Dirty(int unit, Mask symbols) {
    pointingDirty_[unit] |= symbols;
    claimingDirty_[unit] |= symbols;
  }
  bool Pointing(bool all, int& applied, Step* described);
  bool Claiming(bool all, int& applied, Step* described);
  bool NakedSubset(int size, bool all, int& applied, std::array<std::uint32_t, kUnitCount>& examined, Step* described);
  bool HiddenSubset(int size, bool all, int& applied, std::array<std::uint32_t, kUnitCount>& examined, Step* described);

  std::array<Mask, kCellCount> candidates_;
  std::array<std::array<Mask, kSymbolCount>, kUnitCount> where_;
  std::array<Mask, kUnitCount> placed_;
  // Kept for the subsets: fewCandidates_[u] has bit p when the cell at
  // position p of unit u has two to four candidates; fewPlaces_[u] has bit s
  // when symbol s has two to four places in the unit.
  std::array<Mask, kUnitCount> fewCandidates_;
  std::array<Mask, kUnitCount> fewPlaces_;
  std::array<std::int8_t, kCellCount> value_;
  // A unit's stamp grows with every change of its candidates. A subset
  // technique that found nothing to strike in a unit records the stamp it
  // saw and looks there again only once it has moved.
  std::array<std::uint32_t, kUnitCount> stamp_;
  // Naked pair, hidden pair, naked triple, hidden triple, naked quad, hidden quad.
  std::array<std::array<std::uint32_t, kUnitCount>, 6> examined_;
  // For locked candidates, finer: the symbols whose places in the unit
  // changed since the last sweep of pointing, of claiming.
  std::array<Mask, kUnitCount> pointingDirty_;
  std::array<Mask, kUnitCount> claimingDirty_;
  int empty_ = 0;
  bool broken_ = false;
  // fewCandidates_, fewPlaces_, stamp_ and the dirty masks are left stale
  // (KeepSinglesOnly).
  bool singlesOnly_ = false;
  // Singles waiting to be placed; entries may be stale and are checked when taken.
  std::vector<std::int16_t> nakedQueue_;   // cell indices
  std::vector<std::int16_t> hiddenQueue_;  // HiddenEntry(unit, symbol)
};

}  // namespace mosalix::puzzle
