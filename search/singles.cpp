#include "singles.h"

#include "symbols.h"

namespace mosalix::search {
namespace {

// Candidates are kept twice: per cell, the symbols it may still take, and
// per unit and symbol, the positions that may still take it. A cell down to
// one symbol is a naked single; a symbol down to one position of a unit, a
// hidden single. Placements wait in a queue until their symbol has been
// taken from the cell's peers.
class Placer {
 public:
  explicit Placer(SinglesGrid& grid) : g_(grid) {
    for (auto& unit : where_) unit.fill(kFullMask);
  }

  // Queues symbol s for cell i; false when the cell cannot take it.
  bool Queue(int i, int s) {
    if (g_.placed[i] >= 0) return g_.placed[i] == s;
    if (!HasBit(g_.candidates[i], s)) return false;
    g_.placed[i] = static_cast<std::int8_t>(s);
    --g_.open;
    queue_[tail_++] = static_cast<std::int16_t>(i);
    return true;
  }

  // Makes the queued placements: the cell loses its other candidates and
  // its peers the symbol. False on a contradiction.
  bool Drain() {
    while (head_ < tail_) {
      const int i = queue_[head_++];
      const int s = g_.placed[i];
      for (const int other : SetBits(g_.candidates[i] & ~Bit(s))) {
        if (!Remove(i, other)) return false;
      }
      for (int k = 0; k < kUnitKindCount; ++k) {
        const int u = CellUnits(i)[k];
        for (const int p : SetBits(where_[u][s] & ~Bit(CellPositions(i)[k]))) {
          if (!Remove(UnitCell(u, p), s)) return false;
        }
      }
    }
    return true;
  }

 private:
  // Symbol s can no longer go into cell j. False on a contradiction: the
  // cell without candidates, or a unit without a place for s.
  bool Remove(int j, int s) {
    if (!HasBit(g_.candidates[j], s)) return true;
    const Mask left = g_.candidates[j] &= ~Bit(s);
    for (int k = 0; k < kUnitKindCount; ++k) {
      const int u = CellUnits(j)[k];
      const Mask places = where_[u][s] &= ~Bit(CellPositions(j)[k]);
      if (places == 0) return false;
      if (SingleBit(places) && !Queue(UnitCell(u, LowestBit(places)), s)) return false;
    }
    if (left == 0) return false;
    return !SingleBit(left) || Queue(j, LowestBit(left));
  }

  SinglesGrid& g_;
  std::array<std::array<Mask, kSymbolCount>, kUnitCount> where_;  // [unit][symbol]: positions
  std::int16_t queue_[kCellCount];
  int head_ = 0, tail_ = 0;
};

}  // namespace

SinglesResult PlaceSingles(const Cells& givens, SinglesGrid& grid) {
  grid.candidates.fill(kFullMask);
  grid.placed.fill(-1);
  grid.open = kCellCount;
  Placer placer(grid);
  for (int i = 0; i < kCellCount; ++i) {
    if (givens[static_cast<std::size_t>(i)] == '\0') continue;
    if (!placer.Queue(i, SymbolIndex(givens[static_cast<std::size_t>(i)]) - 1)) return SinglesResult::Contradiction;
  }
  if (!placer.Drain()) return SinglesResult::Contradiction;
  return grid.open == 0 ? SinglesResult::Solved : SinglesResult::Stuck;
}

}  // namespace mosalix::search
