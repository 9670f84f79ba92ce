#include "board.h"

#include <cassert>

#include "expert.h"
#include "symbols.h"

namespace mosalix::puzzle {
namespace {

// Naked and hidden subsets alike: among n entries (cells with their
// candidates, or symbols with their places), the sets of `size` (2 to 4), in
// lexicographic order of their indices, whose masks together hold at most
// `size` bits. `strike(union of their masks, bits of their ids)` is called on
// each until one strikes something; true when one did.
template <typename Strike>
bool FirstSubset(int n, const Mask* masks, const int* ids, int size, Strike strike) {
  for (int a = 0; a < n; ++a) {
    for (int b = a + 1; b < n; ++b) {
      const Mask ab = masks[a] | masks[b];
      if (!AtMostBits(ab, size)) continue;
      const Mask idsAB = Bit(ids[a]) | Bit(ids[b]);
      if (size == 2) {
        if (strike(ab, idsAB)) return true;
        continue;
      }
      for (int c = b + 1; c < n; ++c) {
        const Mask abc = ab | masks[c];
        if (!AtMostBits(abc, size)) continue;
        if (size == 3) {
          if (strike(abc, idsAB | Bit(ids[c]))) return true;
          continue;
        }
        for (int d = c + 1; d < n; ++d) {
          const Mask abcd = abc | masks[d];
          if (AtMostBits(abcd, 4) && strike(abcd, idsAB | Bit(ids[c]) | Bit(ids[d]))) return true;
        }
      }
    }
  }
  return false;
}

constexpr Technique kNaked[] = {Technique::NakedPair, Technique::NakedTriple, Technique::NakedQuad};
constexpr Technique kHidden[] = {Technique::HiddenPair, Technique::HiddenTriple, Technique::HiddenQuad};

// Locked candidates of symbol s: its places `pattern` in unit `inside`, all
// within unit `rest`, where it is struck from the places `outside`.
void TellLocked(Step* step, Technique technique, int s, int inside, Mask pattern, int rest, Mask outside) {
  *step = Step{};
  step->technique = technique;
  step->symbols = Bit(s);
  step->units = {inside, rest};
  for (const int p : SetBits(pattern)) step->AddPattern(UnitCell(inside, p), Bit(s));
  for (const int p : SetBits(outside)) step->AddStrike(UnitCell(rest, p), Bit(s));
}

}  // namespace

void Board::Load(const Cells& givens) {
  stamp_.fill(1);
  pointingDirty_.fill(kFullMask);
  claimingDirty_.fill(kFullMask);
  for (auto& examined : examined_) examined.fill(0);
  // The few candidates and places, as the propagation notes its cells and places.
  fewCandidates_.fill(0);
  fewPlaces_.fill(0);
  SinglesBoard::Load(givens);
}

Cells Board::Texts() const {
  Cells texts{};
  for (int i = 0; i < kCellCount; ++i) texts[i] = value_[i] < 0 ? '\0' : IndexSymbolChar(value_[i]);
  return texts;
}

void Board::NoteCandidates(int cell) {
  const bool few = TwoToFour(candidates_[cell]);
  for (int k = 0; k < kUnitKindCount; ++k) {
    Mask& mask = fewCandidates_[CellUnits(cell)[k]];
    const Mask p = Bit(CellPositions(cell)[k]);
    mask = few ? mask | p : mask & ~p;
  }
}

void Board::NoteFewPlaces(int unit, int s) {
  Mask& mask = fewPlaces_[unit];
  mask = TwoToFour(where_[unit][s]) ? mask | Bit(s) : mask & ~Bit(s);
}

void Board::Unplace(int cell) {
  const int s = value_[cell];
  if (s < 0) return;
  const Mask b = Bit(s);
  const auto& units = CellUnits(cell);
  value_[cell] = -1;
  ++empty_;
  for (const int u : units) {
    placed_[u] &= ~b;
    ++stamp_[u];
  }
  // The cell itself: every symbol its units lack.
  const Mask m = kFullMask & ~HeldAround(cell);
  candidates_[cell] = m;
  if (!singlesOnly_) NoteCandidates(cell);
  for (int k = 0; k < kUnitKindCount; ++k) {
    const Mask p = Bit(CellPositions(cell)[k]);
    if (!singlesOnly_) Dirty(units[k], m);
    for (const int t : SetBits(m)) {
      where_[units[k]][t] |= p;
      if (!singlesOnly_) NoteFewPlaces(units[k], t);
    }
  }
  // Its empty peers regain s where none of their units holds it. (The loop
  // meets the cells the row or column shares with the box twice; the
  // second time they have s back and are passed over.)
  for (const int u : units) {
    for (const int peer : UnitCells(u)) {
      if (value_[peer] >= 0 || (candidates_[peer] & b)) continue;
      if (HeldAround(peer) & b) continue;
      candidates_[peer] |= b;
      if (!singlesOnly_) NoteCandidates(peer);
      for (int j = 0; j < kUnitKindCount; ++j) {
        const int v = CellUnits(peer)[j];
        where_[v][s] |= Bit(CellPositions(peer)[j]);
        if (!singlesOnly_) {
          NoteFewPlaces(v, s);
          ++stamp_[v];
          Dirty(v, b);
        }
      }
    }
  }
  // Only the cell itself and the symbol in its own units can have become
  // singles: every other candidate that came back joins one or more.
  if (m == 0) broken_ = true;
  if (SingleBit(m)) nakedQueue_.push_back(static_cast<std::int16_t>(cell));
  for (const int u : units) {
    if (SingleBit(where_[u][s])) hiddenQueue_.push_back(HiddenEntry(u, s));
  }
}

void Board::PlaceSingles(Counts& counts, int watch) {
  SinglesBoard::PlaceSingles(counts[static_cast<int>(Technique::NakedSingle)], counts[static_cast<int>(Technique::HiddenSingle)],
                             watch);
}

bool Board::PlaceSingle(Counts& counts, Step* described) {
  while (!broken_ && !nakedQueue_.empty()) {
    const int cell = nakedQueue_.back();
    nakedQueue_.pop_back();
    if (value_[cell] >= 0 || !SingleBit(candidates_[cell])) continue;
    const int s = LowestBit(candidates_[cell]);
    if (described != nullptr) {
      *described = Step{};
      described->technique = Technique::NakedSingle;
      described->symbols = Bit(s);
      described->AddPlacement(cell, s);
      described->cells.front().pattern = Bit(s);
    }
    Place(cell, s);
    ++counts[static_cast<int>(Technique::NakedSingle)];
    return true;
  }
  while (!broken_ && !hiddenQueue_.empty()) {
    const int e = hiddenQueue_.back();
    hiddenQueue_.pop_back();
    const int u = e / kSymbolCount, s = e % kSymbolCount;
    if ((placed_[u] & Bit(s)) || !SingleBit(where_[u][s])) continue;
    const int cell = UnitCell(u, LowestBit(where_[u][s]));
    assert(value_[cell] < 0);  // a unit that lacks s has s's places empty
    if (described != nullptr) {
      *described = Step{};
      described->technique = Technique::HiddenSingle;
      described->symbols = Bit(s);
      described->units = {u};
      described->AddPlacement(cell, s);
      described->cells.front().pattern = Bit(s);
    }
    Place(cell, s);
    ++counts[static_cast<int>(Technique::HiddenSingle)];
    return true;
  }
  return false;
}

void Board::Perform(const Step& step) {
  for (const StepCell& c : step.cells) {
    for (const int s : SetBits(c.struck & candidates_[c.cell])) Remove(c.cell, s);
  }
  for (const StepCell& c : step.cells) {
    if (c.placed >= 0) Place(c.cell, c.placed);
  }
}

void Board::Strike(int cell, Mask symbols, bool& struck) {
  for (const int s : SetBits(candidates_[cell] & symbols)) {
    Remove(cell, s);
    struck = true;
  }
}

void Board::KeepSinglesOnly(bool on) {
  if (on) {
    singlesOnly_ = true;
  } else if (singlesOnly_) {
    TrackAll();
  }
}

void Board::TrackAll() {
  singlesOnly_ = false;
  for (int u = 0; u < kUnitCount; ++u) {
    ++stamp_[u];
    pointingDirty_[u] = kFullMask;
    claimingDirty_[u] = kFullMask;
    fewCandidates_[u] = 0;
    fewPlaces_[u] = 0;
    for (int s = 0; s < kSymbolCount; ++s) {
      if (TwoToFour(where_[u][s])) fewPlaces_[u] |= Bit(s);
    }
  }
  for (int cell = 0; cell < kCellCount; ++cell) NoteCandidates(cell);
}

bool Board::Apply(Technique technique, bool all, Counts& counts, Step* described) {
  if (singlesOnly_) TrackAll();
  int& applied = counts[static_cast<int>(technique)];
  if (all) described = nullptr;
  switch (technique) {
    case Technique::Pointing: return Pointing(all, applied, described);
    case Technique::Claiming: return Claiming(all, applied, described);
    case Technique::NakedPair: return NakedSubset(2, all, applied, examined_[0], described);
    case Technique::HiddenPair: return HiddenSubset(2, all, applied, examined_[1], described);
    case Technique::NakedTriple: return NakedSubset(3, all, applied, examined_[2], described);
    case Technique::HiddenTriple: return HiddenSubset(3, all, applied, examined_[3], described);
    case Technique::NakedQuad: return NakedSubset(4, all, applied, examined_[4], described);
    case Technique::HiddenQuad: return HiddenSubset(4, all, applied, examined_[5], described);
    default: return false;
  }
}

void Board::Close(int maxStep, bool oneAtATime, Counts& counts, int watch) {
  constexpr Technique kHarder[] = {Technique::Pointing,    Technique::Claiming,     Technique::NakedPair,
                                   Technique::HiddenPair,  Technique::NakedTriple,  Technique::HiddenTriple,
                                   Technique::NakedQuad,   Technique::HiddenQuad};
  for (;;) {
    PlaceSingles(counts, watch);
    if (broken_ || empty_ == 0 || (watch >= 0 && value_[watch] >= 0)) return;
    bool progress = false;
    for (Technique t : kHarder) {
      if (StepOf(t) > maxStep) break;
      if (Apply(t, !oneAtATime, counts)) {
        progress = true;
        break;
      }
    }
    if (!progress && maxStep >= 4) {
      if (const std::optional<Step> step = FindExpertStep(*this)) {
        Perform(*step);
        ++counts[static_cast<int>(step->technique)];
        progress = true;
      }
    }
    if (!progress || broken_) return;
  }
}

// Boxes 0..35, symbols 0..35; for each, the row of the box first, then its
// column. A box is looked at only for the symbols whose places changed in it,
// its rows or its columns since the last whole sweep.
bool Board::Pointing(bool all, int& applied, Step* described) {
  const std::array<Mask, kUnitCount> dirty = pointingDirty_;
  pointingDirty_.fill(0);
  bool any = false;
  for (int b = 0; b < kSide && !broken_; ++b) {
    const int box = UnitOf(UnitKind::Box, b);
    // The box's six rows are consecutive units, and so are its six columns.
    const int firstRow = UnitOf(UnitKind::Row, BoxRow(b, 0));
    const int firstColumn = UnitOf(UnitKind::Column, BoxColumn(b, 0));
    Mask symbols = dirty[box];
    for (int i = 0; i < kBoxSide; ++i) symbols |= dirty[firstRow + i] | dirty[firstColumn + i];
    for (; symbols != 0 && !broken_; symbols = WithoutLowest(symbols)) {
      const int s = LowestBit(symbols);
      const Mask m = where_[box][s];
      if (m == 0) continue;
      const int low = LowestBit(m);
      int u = -1;
      Mask outside = 0;
      if (!(m & ~BoxRowMask(RowInBox(low)))) {
        u = UnitOf(UnitKind::Row, BoxRow(b, low));
        outside = where_[u][s] & ~SegmentMask(SegmentAtBox(UnitKind::Row, b));
      }
      if (outside == 0 && !(m & ~BoxColumnMask(ColumnInBox(low)))) {
        u = UnitOf(UnitKind::Column, BoxColumn(b, low));
        outside = where_[u][s] & ~SegmentMask(SegmentAtBox(UnitKind::Column, b));
      }
      if (outside == 0) continue;
      if (described != nullptr) TellLocked(described, Technique::Pointing, s, box, m, u, outside);
      for (const int p : SetBits(outside)) Remove(UnitCell(u, p), s);
      ++applied;
      any = true;
      if (!all) {
        // The rest of the sweep was not made: what it would have looked at stays to be seen.
        for (int v = 0; v < kUnitCount; ++v) pointingDirty_[v] |= dirty[v];
        return true;
      }
    }
  }
  return any;
}

// Rows 0..35, then columns 0..35; symbols 0..35 in each. A line is looked at
// only for the symbols whose places changed in it or in the boxes it crosses
// since the last whole sweep.
bool Board::Claiming(bool all, int& applied, Step* described) {
  const std::array<Mask, kUnitCount> dirty = claimingDirty_;
  claimingDirty_.fill(0);
  bool any = false;
  // The rows and the columns come before the boxes.
  for (int u = 0; u < UnitOf(UnitKind::Box, 0) && !broken_; ++u) {
    const UnitKind kind = KindOf(u);
    const int line = IndexInKind(u);
    Mask symbols = dirty[u];
    for (int k = 0; k < kBoxSide; ++k) symbols |= dirty[UnitOf(UnitKind::Box, BoxAtSegment(kind, line, k))];
    for (; symbols != 0 && !broken_; symbols = WithoutLowest(symbols)) {
      const int s = LowestBit(symbols);
      const Mask m = where_[u][s];
      if (m == 0) continue;
      const int k = SegmentOf(LowestBit(m));
      if (m & ~SegmentMask(k)) continue;
      const int box = UnitOf(UnitKind::Box, BoxAtSegment(kind, line, k));
      const Mask outside = where_[box][s] & ~LineInBox(kind, line);
      if (outside == 0) continue;
      if (described != nullptr) TellLocked(described, Technique::Claiming, s, u, m, box, outside);
      for (const int p : SetBits(outside)) Remove(UnitCell(box, p), s);
      ++applied;
      any = true;
      if (!all) {
        for (int v = 0; v < kUnitCount; ++v) claimingDirty_[v] |= dirty[v];
        return true;
      }
    }
  }
  return any;
}

// Units 0..107; in each, sets of cells taken in the order of their positions.
bool Board::NakedSubset(int size, bool all, int& applied, std::array<std::uint32_t, kUnitCount>& examined,
                        Step* described) {
  bool any = false;
  for (int u = 0; u < kUnitCount && !broken_; ++u) {
    if (examined[u] == stamp_[u]) continue;
    int positions[kSide];
    Mask masks[kSide];
    int n = 0;
    for (const int p : SetBits(fewCandidates_[u])) {
      const Mask m = candidates_[UnitCell(u, p)];
      if (AtMostBits(m, size)) {
        positions[n] = p;
        masks[n++] = m;
      }
    }
    // Strikes `symbols` from the unit's cells outside `inside`.
    const auto strike = [&](Mask symbols, Mask inside) {
      Mask outside = 0;
      for (const int s : SetBits(symbols)) outside |= where_[u][s];
      outside &= ~inside;
      if (outside != 0 && described != nullptr) {
        *described = Step{};
        described->technique = kNaked[size - 2];
        described->symbols = symbols;
        described->units = {u};
        for (const int p : SetBits(inside)) {
          const int cell = UnitCell(u, p);
          described->AddPattern(cell, candidates_[cell]);
        }
        for (const int p : SetBits(outside)) {
          const int cell = UnitCell(u, p);
          described->AddStrike(cell, candidates_[cell] & symbols);
        }
      }
      bool struck = false;
      for (const int p : SetBits(outside)) Strike(UnitCell(u, p), symbols, struck);
      return struck;
    };
    const bool done = FirstSubset(n, masks, positions, size, strike);
    if (!done) {
      examined[u] = stamp_[u];
      continue;
    }
    ++applied;
    any = true;
    if (!all) return true;
  }
  return any;
}

// Units 0..107; in each, sets of symbols taken in alphabet order.
bool Board::HiddenSubset(int size, bool all, int& applied, std::array<std::uint32_t, kUnitCount>& examined,
                         Step* described) {
  bool any = false;
  for (int u = 0; u < kUnitCount && !broken_; ++u) {
    if (examined[u] == stamp_[u]) continue;
    int symbols[kSymbolCount];
    Mask masks[kSymbolCount];
    int n = 0;
    for (const int s : SetBits(fewPlaces_[u])) {
      const Mask m = where_[u][s];
      if (AtMostBits(m, size)) {
        symbols[n] = s;
        masks[n++] = m;
      }
    }
    // Strikes every candidate but `kept` from the cells at `places`.
    const auto strike = [&](Mask places, Mask kept) {
      if (described != nullptr) {
        bool any = false;
        for (const int p : SetBits(places)) any = any || (candidates_[UnitCell(u, p)] & ~kept);
        if (any) {
          *described = Step{};
          described->technique = kHidden[size - 2];
          described->symbols = kept;
          described->units = {u};
          for (const int p : SetBits(places)) {
            const int cell = UnitCell(u, p);
            described->AddPattern(cell, candidates_[cell] & kept);
            if (candidates_[cell] & ~kept) described->AddStrike(cell, candidates_[cell] & ~kept);
          }
        }
      }
      bool struck = false;
      for (const int p : SetBits(places)) Strike(UnitCell(u, p), kFullMask & ~kept, struck);
      return struck;
    };
    const bool done = FirstSubset(n, masks, symbols, size, strike);
    if (!done) {
      examined[u] = stamp_[u];
      continue;
    }
    ++applied;
    any = true;
    if (!all) return true;
  }
  return any;
}

int Board::FewestCandidates(const std::int16_t* order) const {
  int best = -1, bestCount = kSymbolCount + 1;
  for (int k = 0; k < kCellCount; ++k) {
    const int cell = order[k];
    if (value_[cell] >= 0) continue;
    const int c = BitCount(candidates_[cell]);
    if (c < bestCount) {
      best = cell;
      bestCount = c;
      if (c <= 2) break;
    }
  }
  return best;
}

}  // namespace mosalix::puzzle

template class mosalix::search::SinglesBoard<mosalix::puzzle::Board>;
