#include "singles.h"

#include "geometry.h"
#include "symbols.h"

namespace mosalix::search {
namespace {

// The units of each cell and its position in each; the cell at each position
// of each unit. Kinds: 0 row, 1 column, 2 box.
struct UnitTable {
  std::int16_t cells[3][kSide][kSide];  // [kind][unit][position]: cell index
  std::uint8_t unit[kCellCount][3];     // [cell][kind]: its unit
  std::uint8_t position[kCellCount][3];  // [cell][kind]: its position in that unit
  constexpr UnitTable() : cells{}, unit{}, position{} {
    for (int cell = 0; cell < kCellCount; ++cell) {
      const int r = cell / kSide, c = cell % kSide;
      const int units[3] = {r, c, BoxOf(r, c)};
      const int positions[3] = {c, r, PositionInBox(r, c)};
      for (int k = 0; k < 3; ++k) {
        unit[cell][k] = static_cast<std::uint8_t>(units[k]);
        position[cell][k] = static_cast<std::uint8_t>(positions[k]);
        cells[k][units[k]][positions[k]] = static_cast<std::int16_t>(cell);
      }
    }
  }
};
constexpr UnitTable kUnits{};

// Candidates are kept twice: per cell, the symbols it may still take, and
// per unit and symbol, the positions that may still take it. A cell down to
// one symbol is a naked single; a symbol down to one position of a unit, a
// hidden single. Placements wait in a queue until their symbol has been
// taken from the cell's peers.
class Placer {
 public:
  explicit Placer(SinglesGrid& grid) : g_(grid) {
    for (auto& kind : where_) {
      for (auto& unit : kind) unit.fill(kAllMembers);
    }
  }

  // Queues symbol s for cell i; false when the cell cannot take it.
  bool Queue(int i, int s) {
    if (g_.placed[i] >= 0) return g_.placed[i] == s;
    if ((g_.candidates[i] >> s & 1) == 0) return false;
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
      for (Mask others = g_.candidates[i] & ~Bit(s); others != 0; others = WithoutLowest(others)) {
        if (!Remove(i, LowestBit(others))) return false;
      }
      for (int k = 0; k < 3; ++k) {
        const int u = kUnits.unit[i][k];
        Mask peers = where_[k][u][s] & ~Bit(kUnits.position[i][k]);
        for (; peers != 0; peers = WithoutLowest(peers)) {
          if (!Remove(kUnits.cells[k][u][LowestBit(peers)], s)) return false;
        }
      }
    }
    return true;
  }

 private:
  // Symbol s can no longer go into cell j. False on a contradiction: the
  // cell without candidates, or a unit without a place for s.
  bool Remove(int j, int s) {
    if ((g_.candidates[j] >> s & 1) == 0) return true;
    const Mask left = g_.candidates[j] &= ~Bit(s);
    for (int k = 0; k < 3; ++k) {
      const int u = kUnits.unit[j][k];
      const Mask places = where_[k][u][s] &= ~Bit(kUnits.position[j][k]);
      if (places == 0) return false;
      if (SingleBit(places) && !Queue(kUnits.cells[k][u][LowestBit(places)], s)) return false;
    }
    if (left == 0) return false;
    return !SingleBit(left) || Queue(j, LowestBit(left));
  }

  SinglesGrid& g_;
  std::array<std::array<std::array<Mask, kSymbolCount>, kSide>, 3> where_;  // [kind][unit][symbol]: positions
  std::int16_t queue_[kCellCount];
  int head_ = 0, tail_ = 0;
};

}  // namespace

SinglesResult PlaceSingles(const Cells& givens, SinglesGrid& grid) {
  grid.candidates.fill(kAllMembers);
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
