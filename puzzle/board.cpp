#include "board.h"

#include "expert.h"
#include "symbols.h"

namespace mosalix::puzzle {
namespace {

constexpr Mask Bit(int i) { return Mask{1} << i; }
constexpr bool Single(Mask m) { return m != 0 && (m & (m - 1)) == 0; }
inline int Lowest(Mask m) { return __builtin_ctzll(m); }
constexpr bool AtMost(Mask m, int k) { return BitCount(m) <= k; }
constexpr bool TwoToFour(Mask m) { return (m & (m - 1)) != 0 && AtMost(m, 4); }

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
      if (!AtMost(ab, size)) continue;
      const Mask idsAB = Bit(ids[a]) | Bit(ids[b]);
      if (size == 2) {
        if (strike(ab, idsAB)) return true;
        continue;
      }
      for (int c = b + 1; c < n; ++c) {
        const Mask abc = ab | masks[c];
        if (!AtMost(abc, size)) continue;
        if (size == 3) {
          if (strike(abc, idsAB | Bit(ids[c]))) return true;
          continue;
        }
        for (int d = c + 1; d < n; ++d) {
          const Mask abcd = abc | masks[d];
          if (AtMost(abcd, 4) && strike(abcd, idsAB | Bit(ids[c]) | Bit(ids[d]))) return true;
        }
      }
    }
  }
  return false;
}

constexpr Technique kNaked[] = {Technique::NakedPair, Technique::NakedTriple, Technique::NakedQuad};
constexpr Technique kHidden[] = {Technique::HiddenPair, Technique::HiddenTriple, Technique::HiddenQuad};

// Positions of a box's row i: bits 6i..6i+5; of its column j: bits j, j+6, ..., j+30.
constexpr Mask kBoxRow = 0x3F;
constexpr Mask kBoxColumn = 0x41041041ull;

Geometry MakeGeometry() {
  Geometry g{};
  for (int i = 0; i < kCellCount; ++i) {
    const int row = i / kSide, column = i % kSide, box = BoxOf(row, column);
    const int position = PositionInBox(row, column);
    g.cellUnits[i] = {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(36 + column),
                      static_cast<std::uint8_t>(72 + box)};
    g.cellPos[i] = {static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row),
                    static_cast<std::uint8_t>(position)};
    g.unitCells[row][column] = static_cast<std::int16_t>(i);
    g.unitCells[36 + column][row] = static_cast<std::int16_t>(i);
    g.unitCells[72 + box][position] = static_cast<std::int16_t>(i);
  }
  return g;
}

// Locked candidates of symbol s: its places `pattern` in unit `inside`, all
// within unit `rest`, where it is struck from the places `outside`.
void TellLocked(Step* step, Technique technique, int s, int inside, Mask pattern, int rest, Mask outside) {
  const Geometry& g = TheGeometry();
  *step = Step{};
  step->technique = technique;
  step->symbols = Bit(s);
  step->units = {inside, rest};
  for (; pattern != 0; pattern &= pattern - 1) step->AddPattern(g.unitCells[inside][Lowest(pattern)], Bit(s));
  for (; outside != 0; outside &= outside - 1) step->AddStrike(g.unitCells[rest][Lowest(outside)], Bit(s));
}

}  // namespace

const Geometry& TheGeometry() {
  static const Geometry geometry = MakeGeometry();
  return geometry;
}

void Board::Load(const std::array<char, kCellCount>& givens) {
  const Geometry& g = TheGeometry();
  broken_ = false;
  empty_ = 0;
  placed_.fill(0);
  nakedQueue_.clear();
  hiddenQueue_.clear();
  stamp_.fill(1);
  pointingDirty_.fill(kAll36);
  claimingDirty_.fill(kAll36);
  for (auto& examined : examined_) examined.fill(0);
  for (int i = 0; i < kCellCount; ++i) {
    value_[i] = -1;
    if (!IsSymbol(givens[i])) continue;
    const int s = SymbolIndex(givens[i]) - 1;
    value_[i] = static_cast<std::int8_t>(s);
    for (int k = 0; k < 3; ++k) {
      Mask& placed = placed_[g.cellUnits[i][k]];
      if (placed & Bit(s)) broken_ = true;  // the same symbol twice in a unit
      placed |= Bit(s);
    }
  }
  for (auto& unit : where_) unit.fill(0);
  fewCandidates_.fill(0);
  for (int i = 0; i < kCellCount; ++i) {
    if (value_[i] >= 0) {
      candidates_[i] = 0;
      continue;
    }
    ++empty_;
    const auto& units = g.cellUnits[i];
    const Mask m = kAll36 & ~(placed_[units[0]] | placed_[units[1]] | placed_[units[2]]);
    candidates_[i] = m;
    if (m == 0) broken_ = true;
    for (int k = 0; k < 3; ++k) {
      auto& where = where_[units[k]];
      const Mask p = Bit(g.cellPos[i][k]);
      for (Mask rest = m; rest != 0; rest &= rest - 1) where[Lowest(rest)] |= p;
      if (TwoToFour(m)) fewCandidates_[units[k]] |= p;
    }
  }
  for (int u = 0; u < kUnitCount; ++u) {
    fewPlaces_[u] = 0;
    for (int s = 0; s < 36; ++s) {
      const Mask w = where_[u][s];
      if (w == 0 && !(placed_[u] & Bit(s))) broken_ = true;
      if (TwoToFour(w)) fewPlaces_[u] |= Bit(s);
    }
  }
  QueueAll();
}

void Board::QueueAll() {
  for (int i = kCellCount - 1; i >= 0; --i) {
    if (Single(candidates_[i])) nakedQueue_.push_back(static_cast<std::int16_t>(i));
  }
  for (int e = kUnitCount * 36 - 1; e >= 0; --e) {
    if (Single(where_[e / 36][e % 36])) hiddenQueue_.push_back(static_cast<std::int16_t>(e));
  }
}

std::array<char, kCellCount> Board::Texts() const {
  std::array<char, kCellCount> texts{};
  for (int i = 0; i < kCellCount; ++i) texts[i] = value_[i] < 0 ? '\0' : IndexSymbolChar(value_[i]);
  return texts;
}

void Board::NoteCandidates(int cell) {
  const Geometry& g = TheGeometry();
  const bool few = TwoToFour(candidates_[cell]);
  for (int k = 0; k < 3; ++k) {
    Mask& mask = fewCandidates_[g.cellUnits[cell][k]];
    const Mask p = Bit(g.cellPos[cell][k]);
    mask = few ? mask | p : mask & ~p;
  }
}

void Board::NotePlaces(int unit, int s) {
  Mask& mask = fewPlaces_[unit];
  mask = TwoToFour(where_[unit][s]) ? mask | Bit(s) : mask & ~Bit(s);
}

void Board::Remove(int cell, int s) {
  Mask& candidates = candidates_[cell];
  const Mask b = Bit(s);
  if (!(candidates & b)) return;
  candidates &= ~b;
  if (candidates == 0) {
    broken_ = true;
  } else if (Single(candidates)) {
    nakedQueue_.push_back(static_cast<std::int16_t>(cell));
  }
  NoteCandidates(cell);
  const Geometry& g = TheGeometry();
  for (int k = 0; k < 3; ++k) {
    const int u = g.cellUnits[cell][k];
    ++stamp_[u];
    Dirty(u, b);
    Mask& where = where_[u][s];
    where &= ~Bit(g.cellPos[cell][k]);
    if (where == 0) {
      if (!(placed_[u] & b)) broken_ = true;
    } else if (Single(where)) {
      hiddenQueue_.push_back(static_cast<std::int16_t>(u * 36 + s));
    }
    NotePlaces(u, s);
  }
}

void Board::Place(int cell, int s) {
  if (broken_) return;
  const Mask b = Bit(s);
  if (value_[cell] >= 0 || !(candidates_[cell] & b)) {
    broken_ = true;
    return;
  }
  const Geometry& g = TheGeometry();
  const Mask others = candidates_[cell] & ~b;
  candidates_[cell] = 0;
  NoteCandidates(cell);
  value_[cell] = static_cast<std::int8_t>(s);
  --empty_;
  for (int k = 0; k < 3; ++k) {
    const int u = g.cellUnits[cell][k];
    ++stamp_[u];
    Dirty(u, b | others);
    placed_[u] |= b;
    Mask peers = where_[u][s] & ~Bit(g.cellPos[cell][k]);
    where_[u][s] = 0;
    fewPlaces_[u] &= ~b;
    for (; peers != 0; peers &= peers - 1) Remove(g.unitCells[u][Lowest(peers)], s);
  }
  for (Mask rest = others; rest != 0; rest &= rest - 1) {
    const int t = Lowest(rest);
    for (int k = 0; k < 3; ++k) {
      const int u = g.cellUnits[cell][k];
      Mask& where = where_[u][t];
      where &= ~Bit(g.cellPos[cell][k]);
      if (where == 0) {
        if (!(placed_[u] & Bit(t))) broken_ = true;
      } else if (Single(where)) {
        hiddenQueue_.push_back(static_cast<std::int16_t>(u * 36 + t));
      }
      NotePlaces(u, t);
    }
  }
}

void Board::Unplace(int cell) {
  const Geometry& g = TheGeometry();
  const int s = value_[cell];
  if (s < 0) return;
  const Mask b = Bit(s);
  const auto& units = g.cellUnits[cell];
  value_[cell] = -1;
  ++empty_;
  for (int k = 0; k < 3; ++k) {
    placed_[units[k]] &= ~b;
    ++stamp_[units[k]];
  }
  // The cell itself: every symbol its units lack.
  const Mask m = kAll36 & ~(placed_[units[0]] | placed_[units[1]] | placed_[units[2]]);
  candidates_[cell] = m;
  NoteCandidates(cell);
  for (int k = 0; k < 3; ++k) {
    auto& where = where_[units[k]];
    const Mask p = Bit(g.cellPos[cell][k]);
    Dirty(units[k], m);
    for (Mask rest = m; rest != 0; rest &= rest - 1) {
      where[Lowest(rest)] |= p;
      NotePlaces(units[k], Lowest(rest));
    }
  }
  // Its empty peers regain s where none of their units holds it.
  for (int k = 0; k < 3; ++k) {
    const int u = units[k];
    for (int q = 0; q < 36; ++q) {
      const int peer = g.unitCells[u][q];
      if (value_[peer] >= 0 || (candidates_[peer] & b)) continue;
      const auto& peerUnits = g.cellUnits[peer];
      if ((placed_[peerUnits[0]] | placed_[peerUnits[1]] | placed_[peerUnits[2]]) & b) continue;
      candidates_[peer] |= b;
      NoteCandidates(peer);
      for (int j = 0; j < 3; ++j) {
        where_[peerUnits[j]][s] |= Bit(g.cellPos[peer][j]);
        NotePlaces(peerUnits[j], s);
        ++stamp_[peerUnits[j]];
        Dirty(peerUnits[j], b);
      }
    }
  }
  // Only the cell itself and the symbol in its own units can have become
  // singles: every other candidate that came back joins one or more.
  if (m == 0) broken_ = true;
  if (Single(m)) nakedQueue_.push_back(static_cast<std::int16_t>(cell));
  for (int k = 0; k < 3; ++k) {
    if (Single(where_[units[k]][s])) hiddenQueue_.push_back(static_cast<std::int16_t>(units[k] * 36 + s));
  }
}

void Board::PlaceSingles(Counts& counts, int watch) {
  const Geometry& g = TheGeometry();
  while (!broken_) {
    if (watch >= 0 && value_[watch] >= 0) return;
    if (!nakedQueue_.empty()) {
      const int cell = nakedQueue_.back();
      nakedQueue_.pop_back();
      if (value_[cell] < 0 && Single(candidates_[cell])) {
        Place(cell, Lowest(candidates_[cell]));
        ++counts[static_cast<int>(Technique::NakedSingle)];
      }
      continue;
    }
    if (!hiddenQueue_.empty()) {
      const int e = hiddenQueue_.back();
      hiddenQueue_.pop_back();
      const int u = e / 36, s = e % 36;
      if (!(placed_[u] & Bit(s)) && Single(where_[u][s])) {
        Place(g.unitCells[u][Lowest(where_[u][s])], s);
        ++counts[static_cast<int>(Technique::HiddenSingle)];
      }
      continue;
    }
    return;
  }
}

bool Board::PlaceSingle(Counts& counts, Step* described) {
  const Geometry& g = TheGeometry();
  while (!broken_ && !nakedQueue_.empty()) {
    const int cell = nakedQueue_.back();
    nakedQueue_.pop_back();
    if (value_[cell] >= 0 || !Single(candidates_[cell])) continue;
    const int s = Lowest(candidates_[cell]);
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
    const int u = e / 36, s = e % 36;
    if ((placed_[u] & Bit(s)) || !Single(where_[u][s])) continue;
    const int cell = g.unitCells[u][Lowest(where_[u][s])];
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
    for (Mask rest = c.struck & candidates_[c.cell]; rest != 0; rest &= rest - 1) Remove(c.cell, Lowest(rest));
  }
  for (const StepCell& c : step.cells) {
    if (c.placed >= 0) Place(c.cell, c.placed);
  }
}

void Board::Strike(int cell, Mask symbols, bool& struck) {
  for (Mask rest = candidates_[cell] & symbols; rest != 0; rest &= rest - 1) {
    Remove(cell, Lowest(rest));
    struck = true;
  }
}

bool Board::Apply(Technique technique, bool all, Counts& counts, Step* described) {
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
  const Geometry& g = TheGeometry();
  const std::array<Mask, kUnitCount> dirty = pointingDirty_;
  pointingDirty_.fill(0);
  bool any = false;
  for (int b = 0; b < 36 && !broken_; ++b) {
    Mask symbols = dirty[72 + b];
    for (int i = 0; i < 6; ++i) symbols |= dirty[(b / 6) * 6 + i] | dirty[36 + (b % 6) * 6 + i];
    for (; symbols != 0 && !broken_; symbols &= symbols - 1) {
      const int s = Lowest(symbols);
      const Mask m = where_[72 + b][s];
      if (m == 0) continue;
      const int i = Lowest(m) / 6, j = Lowest(m) % 6;
      int u = -1;
      Mask outside = 0;
      if (!(m & ~(kBoxRow << (6 * i)))) {
        u = (b / 6) * 6 + i;  // the row
        outside = where_[u][s] & ~(kBoxRow << ((b % 6) * 6));
      }
      if (outside == 0 && !(m & ~(kBoxColumn << j))) {
        u = 36 + (b % 6) * 6 + j;  // the column
        outside = where_[u][s] & ~(kBoxRow << ((b / 6) * 6));
      }
      if (outside == 0) continue;
      if (described != nullptr) TellLocked(described, Technique::Pointing, s, 72 + b, m, u, outside);
      for (; outside != 0; outside &= outside - 1) Remove(g.unitCells[u][Lowest(outside)], s);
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
  const Geometry& g = TheGeometry();
  const std::array<Mask, kUnitCount> dirty = claimingDirty_;
  claimingDirty_.fill(0);
  bool any = false;
  for (int u = 0; u < 72 && !broken_; ++u) {
    const int line = u % 36;
    Mask symbols = dirty[u];
    for (int k = 0; k < 6; ++k) symbols |= dirty[72 + (u < 36 ? (line / 6) * 6 + k : k * 6 + line / 6)];
    for (; symbols != 0 && !broken_; symbols &= symbols - 1) {
      const int s = Lowest(symbols);
      const Mask m = where_[u][s];
      if (m == 0) continue;
      const int k = Lowest(m) / 6;
      if (m & ~(kBoxRow << (6 * k))) continue;
      int box;
      Mask inLine;
      if (u < 36) {
        box = (line / 6) * 6 + k;
        inLine = kBoxRow << (6 * (line % 6));
      } else {
        box = k * 6 + line / 6;
        inLine = kBoxColumn << (line % 6);
      }
      Mask outside = where_[72 + box][s] & ~inLine;
      if (outside == 0) continue;
      if (described != nullptr) TellLocked(described, Technique::Claiming, s, u, m, 72 + box, outside);
      for (; outside != 0; outside &= outside - 1) Remove(g.unitCells[72 + box][Lowest(outside)], s);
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
  const Geometry& g = TheGeometry();
  bool any = false;
  for (int u = 0; u < kUnitCount && !broken_; ++u) {
    if (examined[u] == stamp_[u]) continue;
    int positions[36];
    Mask masks[36];
    int n = 0;
    for (Mask rest = fewCandidates_[u]; rest != 0; rest &= rest - 1) {
      const int p = Lowest(rest);
      const Mask m = candidates_[g.unitCells[u][p]];
      if (AtMost(m, size)) {
        positions[n] = p;
        masks[n++] = m;
      }
    }
    // Strikes `symbols` from the unit's cells outside `inside`.
    const auto strike = [&](Mask symbols, Mask inside) {
      Mask outside = 0;
      for (Mask rest = symbols; rest != 0; rest &= rest - 1) outside |= where_[u][Lowest(rest)];
      outside &= ~inside;
      if (outside != 0 && described != nullptr) {
        *described = Step{};
        described->technique = kNaked[size - 2];
        described->symbols = symbols;
        described->units = {u};
        for (Mask rest = inside; rest != 0; rest &= rest - 1) {
          const int cell = g.unitCells[u][Lowest(rest)];
          described->AddPattern(cell, candidates_[cell]);
        }
        for (Mask rest = outside; rest != 0; rest &= rest - 1) {
          const int cell = g.unitCells[u][Lowest(rest)];
          described->AddStrike(cell, candidates_[cell] & symbols);
        }
      }
      bool struck = false;
      for (; outside != 0; outside &= outside - 1) Strike(g.unitCells[u][Lowest(outside)], symbols, struck);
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
  const Geometry& g = TheGeometry();
  bool any = false;
  for (int u = 0; u < kUnitCount && !broken_; ++u) {
    if (examined[u] == stamp_[u]) continue;
    int symbols[36];
    Mask masks[36];
    int n = 0;
    for (Mask rest = fewPlaces_[u]; rest != 0; rest &= rest - 1) {
      const int s = Lowest(rest);
      const Mask m = where_[u][s];
      if (AtMost(m, size)) {
        symbols[n] = s;
        masks[n++] = m;
      }
    }
    // Strikes every candidate but `kept` from the cells at `places`.
    const auto strike = [&](Mask places, Mask kept) {
      if (described != nullptr) {
        bool any = false;
        for (Mask rest = places; rest != 0; rest &= rest - 1) any = any || (candidates_[g.unitCells[u][Lowest(rest)]] & ~kept);
        if (any) {
          *described = Step{};
          described->technique = kHidden[size - 2];
          described->symbols = kept;
          described->units = {u};
          for (Mask rest = places; rest != 0; rest &= rest - 1) {
            const int cell = g.unitCells[u][Lowest(rest)];
            described->AddPattern(cell, candidates_[cell] & kept);
            if (candidates_[cell] & ~kept) described->AddStrike(cell, candidates_[cell] & ~kept);
          }
        }
      }
      bool struck = false;
      for (Mask rest = places; rest != 0; rest &= rest - 1) {
        Strike(g.unitCells[u][Lowest(rest)], kAll36 & ~kept, struck);
      }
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
  int best = -1, bestCount = 37;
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
