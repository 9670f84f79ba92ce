// The deduction engine under the rating and the generator: a 36 x 36 grid as
// bitmasks, with the placements of naked and hidden singles propagated at
// once (the propagation of the complete search, search::SinglesBoard in
// singles.h, which tells its representation), the eliminations of locked
// candidates and of naked and hidden pairs, triples and quads, and those of
// the techniques of step 4 (expert.h).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "singles.h"
#include "step.h"
#include "technique.h"
#include "units.h"

namespace mosalix::puzzle {

// Applications of each technique, indexed by Technique.
using Counts = std::array<int, kTechniqueCount>;

// Broken, EmptyCells, Solved, Value, Candidates, Places, Place and Remove
// are those of the propagation (singles.h).
class Board : public search::SinglesBoard<Board> {
 public:
  // `givens[i]` for cell index i: a symbol, or anything else for an empty cell.
  void Load(const Cells& givens);

  // The cells as texts: a symbol, or '\0' when empty.
  Cells Texts() const;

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
  // What the propagation tells of its changes, for the bookkeeping below.
  friend class search::SinglesBoard<Board>;
  void NoteCell(int cell) {
    if (!singlesOnly_) NoteCandidates(cell);
  }
  void NoteStruck(int unit, int s) {
    if (singlesOnly_) return;
    ++stamp_[unit];
    Dirty(unit, Bit(s));
    NoteFewPlaces(unit, s);
  }
  void NotePlaced(int unit, int s, Mask others) {
    if (singlesOnly_) return;
    ++stamp_[unit];
    Dirty(unit, Bit(s) | others);
    fewPlaces_[unit] &= ~Bit(s);
  }
  void NotePlaces(int unit, int s) {
    if (!singlesOnly_) NoteFewPlaces(unit, s);
  }
  // Load clears fewCandidates_ and fewPlaces_ first.
  static constexpr bool TwoToFour(Mask m) { return WithoutLowest(m) != 0 && AtMostBits(m, 4); }
  void NoteLoadedCell(int cell, Mask candidates) {
    if (!TwoToFour(candidates)) return;
    for (int k = 0; k < kUnitKindCount; ++k) fewCandidates_[CellUnits(cell)[k]] |= Bit(CellPositions(cell)[k]);
  }
  void NoteLoadedPlaces(int unit, int s, Mask places) {
    if (TwoToFour(places)) fewPlaces_[unit] |= Bit(s);
  }

  // Builds the bookkeeping skipped while singlesOnly_ and clears it.
  void TrackAll();
  void NoteCandidates(int cell);
  void NoteFewPlaces(int unit, int s);
  void Strike(int cell, Mask symbols, bool& struck);
  void Dirty(int unit, Mask symbols) {
    pointingDirty_[unit] |= symbols;
    claimingDirty_[unit] |= symbols;
  }
  bool Pointing(bool all, int& applied, Step* described);
  bool Claiming(bool all, int& applied, Step* described);
  bool NakedSubset(int size, bool all, int& applied, std::array<std::uint32_t, kUnitCount>& examined, Step* described);
  bool HiddenSubset(int size, bool all, int& applied, std::array<std::uint32_t, kUnitCount>& examined, Step* described);

  // Kept for the subsets: fewCandidates_[u] has bit p when the cell at
  // position p of unit u has two to four candidates; fewPlaces_[u] has bit s
  // when symbol s has two to four places in the unit.
  std::array<Mask, kUnitCount> fewCandidates_;
  std::array<Mask, kUnitCount> fewPlaces_;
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
  // fewCandidates_, fewPlaces_, stamp_ and the dirty masks are left stale
  // (KeepSinglesOnly).
  bool singlesOnly_ = false;
};

}  // namespace mosalix::puzzle

// The propagation of the board is made in board.cpp only, beside the
// bookkeeping it calls.
extern template class mosalix::search::SinglesBoard<mosalix::puzzle::Board>;

namespace mosalix::puzzle {

}  // namespace mosalix::puzzle
